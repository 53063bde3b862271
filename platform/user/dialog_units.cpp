#include "platform/user/dialog_manager.h"

namespace user {

// Dialog units follow the font: a horizontal unit is a quarter of the
// font's average character width, a vertical one an eighth of its height.
// The system font at 8 points on the device's 96 dpi screen is 6 pixels wide
// on average and 13 pixels high; other sizes scale from it.
BaseUnits base_units_for(const std::u16string&, int points)
{
  if (points <= 0)
    points = 8;
  return BaseUnits { (points * 6 + 4) / 8, (points * 13 + 4) / 8 };
}

}
