// What the HTML engine needs of the device to lay out and draw a page:
// fonts from the device's text engine (every family is the device's face,
// bold from 600 up), text measured and drawn through the graphics API,
// backgrounds, borders and list markers as filled rectangles. Images are
// not loaded; other style sheets are not fetched.
#pragma once

#include "platform/win32/types.h"

#include <litehtml.h>

#include <memory>
#include <string>

namespace shell {

class HtmlPainter final : public litehtml::document_container {
public:
  HtmlPainter();
  ~HtmlPainter();
  HtmlPainter(const HtmlPainter&) = delete;
  HtmlPainter& operator=(const HtmlPainter&) = delete;

  // The page's document, laid out for this viewport. A page nested too
  // deeply to lay out in good time gives a page that says so, and why in
  // refusal().
  litehtml::document::ptr load(const std::string& html, int width, int height);
  const std::string& refusal() const { return m_refusal; }

  const std::string& title() const { return m_title; }
  // The link tapped last, taken once.
  std::string take_clicked_link();

  litehtml::uint_ptr create_font(const litehtml::tchar_t* face, int size, int weight, litehtml::font_style italic,
      unsigned int decoration, litehtml::font_metrics* metrics) override;
  void delete_font(litehtml::uint_ptr font) override;
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
  void draw_text(litehtml::uint_ptr dc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
      litehtml::web_color color, const litehtml::position& place) override;
  int pt_to_px(int points) const override;
  int get_default_font_size() const override;
  const litehtml::tchar_t* get_default_font_name() const override;
  void draw_list_marker(litehtml::uint_ptr dc, const litehtml::list_marker& marker) override;
  void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override { }
  void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& size) override;
  void draw_background(litehtml::uint_ptr dc, const litehtml::background_paint& background) override;
  void draw_borders(litehtml::uint_ptr dc, const litehtml::borders& borders, const litehtml::position& place,
      bool root) override;
  void set_caption(const litehtml::tchar_t* caption) override;
  void set_base_url(const litehtml::tchar_t*) override { }
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override { }
  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override;
  void set_cursor(const litehtml::tchar_t*) override { }
  void transform_text(litehtml::tstring& text, litehtml::text_transform transform) override;
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override { }
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override { }
  void del_clip() override { }
  void get_client_rect(litehtml::position& client) const override;
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
      const std::shared_ptr<litehtml::document>&) override
  {
    return nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
  struct Context;
  std::unique_ptr<Context> m_context;
  HDC m_measure { nullptr }; // a memory context the fonts are measured in
  int m_width { 0 }, m_height { 0 };
  std::string m_title;
  std::string m_refusal;
  std::string m_clicked;
};

}
