/*
 * Owns the two handle tables, each built on first use, and implements CloseHandle, which tries
 * open files before processes.
 */
#include "platform/kernel/kernel_objects.h"

#include "platform/core/api_boundary.h"
namespace kernel {

FileTable& file_objects()
{
  static FileTable table;
  return table;
}

ProcessTable& process_objects()
{
  static ProcessTable table;
  return table;
}

void release_file_object(HANDLE handle)
{
  // Emptying the variant destroys its content, closing a file's descriptor, before the slot is
  // given back. Unknown handles are ignored.
  if (FileObject* object = file_objects().find(handle)) {
    *object = std::monostate {};
    file_objects().release(handle);
  }
}

}

BOOL CloseHandle(HANDLE object)
try {
  kernel::FileObject* file = kernel::file_objects().find(object);
  // A search does not pass this test; FindClose ends those.
  if (file && std::holds_alternative<kernel::OpenFile>(*file)) {
    kernel::release_file_object(object);
    return TRUE;
  }
  if (kernel::process_objects().release(object))
    return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
