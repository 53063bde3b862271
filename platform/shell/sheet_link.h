// The sentence a property sheet shows under its pages, in which a part
// written <file:PATH{TEXT}> is drawn as the link TEXT; a tap on it starts
// the help viewer with the document PATH.
#pragma once

#include "platform/win32/types.h"

#include <string>

namespace shell {

struct LinkSentence {
  std::u16string before;
  std::u16string link;   // empty: the sentence has no link
  std::u16string after;
  std::u16string target; // the document's path
};

// The parts of a sentence; one without well-formed markup is all `before`.
LinkSentence parse_link_sentence(const std::u16string& sentence);

// A child window of the parent showing the sentence.
HWND create_link_window(HWND parent, const std::u16string& sentence, HFONT font);

}
