// Conversion of BDF bitmap fonts (the X11 text format) into panel fonts.
//
// The panel's 8-bit codes are Windows-1252; each code is looked up in the BDF
// by its Unicode code point. The panel cell is the BDF's FONTBOUNDINGBOX, so
// every glyph sits on the font's common baseline; glyph pixels outside the
// cell are dropped, codes without a BDF glyph stay blank.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace vela {

// The Unicode code point of a panel code, or -1 for the five codes that
// Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D).
int unicodeForPanelCode(uint8_t code);

// Converts the text of a BDF file into the bytes of a .qvf file holding the
// codes firstCode..lastCode (firstCode <= lastCode <= 255). On bad input
// returns a null array and sets `error` to one line "fileName:line: what".
QByteArray convertBdfFont(const QByteArray &bdf, const QString &fileName, uint8_t firstCode,
                          uint8_t lastCode, QString *error);

} // namespace vela
