// The expansion of a caller or inbound-mail bulletin template: every byte is copied,
// except a field code, Ctrl-K followed by a code letter (either case) and an optional
// run of pad characters "|", "\" and "/", which is replaced by the field's value.
//
// With a pad run the field is 2 + (pad characters) columns wide: the value is cut to
// that width or filled with blanks, left-aligned when the run ends in "\", right-aligned
// for "/" and centred for "|" (the odd blank after). Without one the value is written
// in full. A code without output, or a letter that is no code, leaves its pad run to be
// copied as text. A template that ends inside a code ends the field there; a Ctrl-K as
// its very last byte writes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "maint/bulletin_fields.h"

namespace orv {

inline constexpr char kFieldCodeMark = 0x0B;  // Ctrl-K

// Writes the value by the pad run that starts at template_bytes[*position] (the byte
// after the code letter) and moves *position past the run; without a run *position
// stays and the value is written unchanged.
void WriteField(std::string_view template_bytes, size_t* position, const std::string& value,
                std::string* out);

// Appends the expansion of the whole template to *out.
void ExpandTemplate(BulletinKind kind, std::string_view template_bytes, const FieldSources& sources,
                    std::string* out);

}  // namespace orv
