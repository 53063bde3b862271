// Regions and the clip region of a context.
#include "platform/core/api_calls.h"
#include "platform/gdi/api_support.h"

#include <algorithm>

using namespace gdi;

namespace {

// Rectangles given with their corners swapped are put right.
IntRect normalised(int left, int top, int right, int bottom)
{
  // Each axis is ordered on its own: (30, 5, 10, 20) becomes (10, 5, 30, 20), and corners already
  // in order are unchanged.
  return { std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom) };
}

// Gives null for an unknown handle and leaves the reaction to the caller: most refuse the call,
// PtInRegion simply answers no.
Region* find_region(HRGN handle)
{
  RegionObject* object = tables().regions.find(handle);
  return object ? &object->region : nullptr;
}

bool region_op(int mode, RegionOp* op)
{
  // The order must match the RGN_ constants, which run from RGN_AND (1) to RGN_COPY (5): RGN_DIFF
  // (4) picks ops[3], Diff. The range check below keeps the index inside the table.
  constexpr RegionOp ops[] = { RegionOp::And, RegionOp::Or, RegionOp::Xor, RegionOp::Diff, RegionOp::Copy };
  if (mode < RGN_AND || mode > RGN_COPY)
    return false;
  *op = ops[mode - RGN_AND];
  return true;
}

}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
  platform::count_api_call<"CreateRectRgn">();
  return guarded<HRGN>(nullptr, [&] {
    RegionObject* object = nullptr;
    uint64_t handle = tables().regions.allocate(&object);
    if (object)
      object->region.set_rect(normalised(left, top, right, bottom));
    return platform::handle_cast<HRGN>(handle);
  });
}

BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom)
{
  platform::count_api_call<"SetRectRgn">();
  Region* region = find_region(handle);
  if (!region)
    return refuse(FALSE);
  return guarded<BOOL>(FALSE, [&] {
    // The region is changed in place, so its handle stays the same.
    region->set_rect(normalised(left, top, right, bottom));
    return TRUE;
  });
}

int CombineRgn(HRGN result, HRGN first, HRGN second, int mode)
{
  platform::count_api_call<"CombineRgn">();
  RegionOp op;
  if (!region_op(mode, &op))
    return refuse(ERROR, ERROR_INVALID_PARAMETER);
  Region* out = find_region(result);
  Region* a = find_region(first);
  // A copy uses only the first region, so the second handle is not looked up and may be null; a
  // stands in for it to pass the test below.
  Region* b = op == RegionOp::Copy ? a : find_region(second);
  if (!out || !a || !b)
    return refuse(ERROR);
  return guarded<int>(ERROR, [&] {
    // The handles may repeat: with the same one as result and first, out and a are one object, and
    // combine works on it in place.
    out->combine(*a, *b, op);
    return region_type(*out);
  });
}

int OffsetRgn(HRGN handle, int dx, int dy)
{
  platform::count_api_call<"OffsetRgn">();
  Region* region = find_region(handle);
  if (!region)
    return refuse(ERROR);
  return guarded<int>(ERROR, [&] {
    region->offset(dx, dy);
    return region_type(*region);
  });
}

int GetRgnBox(HRGN handle, LPRECT box)
{
  platform::count_api_call<"GetRgnBox">();
  Region* region = find_region(handle);
  if (!region || !box)
    return refuse(ERROR);
  IntRect bounds = region->bounds();
  *box = { bounds.left, bounds.top, bounds.right, bounds.bottom };
  return region_type(*region);
}

BOOL PtInRegion(HRGN handle, int x, int y)
{
  platform::count_api_call<"PtInRegion">();
  Region* region = find_region(handle);
  // An unknown handle counts as a point outside, with no error set here.
  return region && region->contains(x, y);
}

int SelectClipRgn(HDC dc_handle, HRGN handle)
{
  platform::count_api_call<"SelectClipRgn">();
  DeviceContext* dc = find_context(dc_handle);
  Region* region = handle ? find_region(handle) : nullptr;
  // Null is a valid request to drop the clip region, so it has to be told apart from a handle that
  // is not found.
  if (!dc || (handle && !region))
    return refuse(ERROR);
  return guarded<int>(ERROR, [&] {
    dc->set_clip(region);
    // With no region selected there is nothing to measure, and SIMPLEREGION is the fixed answer.
    return region ? region_type(*region) : SIMPLEREGION;
  });
}

// The box around what a drawing call could reach, in the context's
// coordinates.
int GetClipBox(HDC dc_handle, LPRECT box)
{
  platform::count_api_call<"GetClipBox">();
  DeviceContext* dc = find_context(dc_handle);
  if (!dc || !box)
    return refuse(ERROR);
  return guarded<int>(ERROR, [&] {
    DrawTarget target = dc->target();
    IntRect bounds = target.clip->bounds();
    *box = {};
    auto back = [](int32_t value, int32_t origin) {
      // Takes the origin off in 64 bits and saturates the result to fit. With origin 100, surface
      // column 110 becomes 10.
      return LONG(saturate(int64_t(value) - origin));
    };
    // An empty clip keeps the zeroed box; shifting an empty box at 0, 0 would return the negated
    // origin instead.
    if (!target.clip->empty())
      *box = { back(bounds.left, target.origin_x), back(bounds.top, target.origin_y), back(bounds.right, target.origin_x),
        back(bounds.bottom, target.origin_y) };
    return region_type(*target.clip);
  });
}
