// The kernel's objects behind HANDLE values: open files and directory
// searches in one table, processes and their threads in another.
#pragma once

#include "platform/core/handle_table.h"
#include "platform/kernel/device_path.h"
#include "platform/kernel/host_fd.h"
#include "platform/win32/kernel.h"

#include <sys/types.h>
#include <variant>
#include <vector>

namespace kernel {

struct OpenFile {
  HostFd fd;
  DWORD access { 0 }; // GENERIC_READ and GENERIC_WRITE
  DWORD share { 0 };  // FILE_SHARE_READ and FILE_SHARE_WRITE
  dev_t device { 0 };
  ino_t inode { 0 };
};

struct Search {
  std::vector<FolderEntry> matches; // sorted by name, ignoring case
  size_t next { 0 };
};

using FileObject = std::variant<std::monostate, OpenFile, Search>;
using FileTable = platform::HandleTable<FileObject, platform::HandleKind::File>;

struct ProcessObject {
  bool is_thread { false };
  DWORD id { 0 };
};
using ProcessTable = platform::HandleTable<ProcessObject, platform::HandleKind::Process>;

FileTable& file_objects();
ProcessTable& process_objects();

// Releases a slot of the file table, closing what it holds.
void release_file_object(HANDLE handle);

}
