// Which output the desktop is frozen on: the one under the pointer, else
// the first. A client learns where the pointer is only from its own
// surfaces, so for a moment every output gets a fully transparent overlay
// surface of ours covering it, taking no keyboard; the compositor sends
// the pointer's enter to the one under it. They are gone again before the
// snapshot.
#include "platform/device/wayland/wayland_display.h"

#include "platform/device/wayland/layer_shell.h"

#include <wayland-client.h>

#include <chrono>

namespace device::wayland {
namespace {

// How long the pointer's enter may take once the surfaces are shown.
constexpr auto ENTER_WAIT = std::chrono::milliseconds(100);

struct Probe {
  wl_surface* surface { nullptr };
  zwlr_layer_surface_v1* layer { nullptr };
  std::unique_ptr<ShmBuffer> buffer;
  uint32_t serial { 0 };
  int width { 0 };
  int height { 0 };
  bool configured { false };
  bool closed { false };
};

const zwlr_layer_surface_v1_listener PROBE_LISTENER {
  [](void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height) {
    Probe* probe = static_cast<Probe*>(data);
    probe->serial = serial;
    probe->width = int(width);
    probe->height = int(height);
    probe->configured = true;
  },
  [](void* data, zwlr_layer_surface_v1*) { static_cast<Probe*>(data)->closed = true; },
};

void cover(Probe& probe, wl_compositor* compositor, zwlr_layer_shell_v1* shell, wl_output* output)
{
  probe.surface = wl_compositor_create_surface(compositor);
  probe.layer = zwlr_layer_shell_v1_get_layer_surface(shell, probe.surface, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "vitrelo-pointer");
  zwlr_layer_surface_v1_set_anchor(probe.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
      | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_exclusive_zone(probe.layer, -1);
  zwlr_layer_surface_v1_add_listener(probe.layer, &PROBE_LISTENER, &probe);
  wl_surface_commit(probe.surface);
}

// Shown with a transparent buffer of the size the compositor gave (fresh
// shared memory is all zeros); the input region is the whole surface.
void show(Probe& probe, wl_shm* shm)
{
  if (!probe.configured || probe.closed || probe.width <= 0 || probe.height <= 0)
    return;
  zwlr_layer_surface_v1_ack_configure(probe.layer, probe.serial);
  probe.buffer = ShmBuffer::create(shm, probe.width, probe.height, probe.width * 4, WL_SHM_FORMAT_ARGB8888);
  if (!probe.buffer)
    return;
  wl_surface_attach(probe.surface, probe.buffer->get(), 0, 0);
  wl_surface_damage_buffer(probe.surface, 0, 0, probe.width, probe.height);
  wl_surface_commit(probe.surface);
}

void remove(Probe& probe)
{
  zwlr_layer_surface_v1_destroy(probe.layer);
  wl_surface_destroy(probe.surface);
}

}

OutputInfo WaylandDisplay::output_under_pointer()
{
  if (!m_layer_shell || !m_pointer || m_outputs.size() < 2)
    return m_outputs.front();
  std::vector<Probe> probes(m_outputs.size());
  for (size_t i = 0; i < probes.size(); ++i)
    cover(probes[i], m_compositor, m_layer_shell, m_outputs[i].output);
  if (wl_display_roundtrip(m_display) < 0)
    return m_outputs.front(); // the snapshot finds the connection gone
  for (Probe& probe : probes)
    show(probe, m_shm);
  auto entered = [&]() -> std::optional<size_t> {
    for (size_t i = 0; i < probes.size(); ++i)
      if (probes[i].buffer && m_pointer_surface == probes[i].surface)
        return i;
    return std::nullopt;
  };
  auto until = std::chrono::steady_clock::now() + ENTER_WAIT;
  while (!entered()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !dispatch(int(left)))
      break;
  }
  std::optional<size_t> chosen = entered();
  for (Probe& probe : probes)
    remove(probe);
  m_pointer_surface = nullptr;
  // Nothing of ours is left on the outputs when the copy is taken.
  wl_display_roundtrip(m_display);
  return m_outputs[chosen.value_or(0)];
}

}
