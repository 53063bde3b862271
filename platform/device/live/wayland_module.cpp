/*
 * Finds the Wayland backend's shared library, loads it with dlopen and forwards two calls to it.
 * The first call of either public function runs the search, and its outcome, good or bad, is kept
 * in one static object that both read. Without a module, the question about a compositor gets
 * false, and opening gives a LiveDisplay that carries the last problem met.
 */
#include "platform/device/live/wayland_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace device::live {
namespace {

// After load_module both pointers are set or both are null, so testing one of them is enough.
struct LoadedModule {
  WaylandAnswers* answers { nullptr };
  WaylandOpen* open { nullptr };
  std::string problem; // why it could not be loaded
};

// Installed, the module is found from the executable's folder; in the build
// tree where it was built.
std::vector<std::filesystem::path> module_places()
{
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  std::vector<std::filesystem::path> places;
  if (!error)
    places.push_back((executable.parent_path() / VITRELO_WAYLAND_MODULE_FROM_BINDIR).lexically_normal());
  places.push_back(VITRELO_WAYLAND_MODULE_BUILT);
  return places;
}

LoadedModule load_module()
{
  LoadedModule loaded;
  for (const std::filesystem::path& place : module_places()) {
    if (!std::filesystem::exists(place)) {
      loaded.problem = place.string() + " is not there";
      continue;
    }
    // RTLD_NOW resolves the symbols here, so a missing one fails the load instead of ending a
    // running device later.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      loaded.problem = dlerror();
      continue;
    }
    loaded.answers = reinterpret_cast<WaylandAnswers*>(dlsym(module, WAYLAND_ANSWERS_ENTRY));
    loaded.open = reinterpret_cast<WaylandOpen*>(dlsym(module, WAYLAND_OPEN_ENTRY));
    if (loaded.answers && loaded.open)
      return loaded;
    loaded.problem = place.string() + " has no Wayland backend's entry points";
  }
  // A module with just one of the two entries would otherwise leave its pointer set.
  loaded.answers = nullptr;
  loaded.open = nullptr;
  return loaded;
}

// Loaded once, and kept for the process's life: the display it opens runs
// its code.
const LoadedModule& loaded_module()
{
  static const LoadedModule loaded = load_module();
  return loaded;
}

}

bool wayland_compositor_answers() { return loaded_module().answers && loaded_module().answers(); }

LiveDisplay open_wayland(const LiveOptions& options)
{
  const LoadedModule& loaded = loaded_module();
  if (!loaded.open)
    return LiveDisplay { nullptr, 4, "device: the Wayland backend could not be loaded: " + loaded.problem, {}, {}, {}, 6, {} };
  LiveDisplay opened;
  loaded.open(options, opened);
  return opened;
}

}
