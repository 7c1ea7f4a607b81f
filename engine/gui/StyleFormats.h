#pragma once

#include "gui/StyleFormat.h"

namespace VQ2 {

// The nine tag handlers of the styled-text markup. Each is a few lines that read the tag's value
// and call the styled label's matching step, so they are kept together here.

// "br": a line break.
class FormatNewLine : public StyleFormat {
public:
    FormatNewLine();
    void apply(int nameIndex, const std::string& value, LabelStyle& label) override;
};

// "color" with a packed 0xAARRGGBB colour and an optional font layer ("#ff0000,1"), "/color".
class FormatColor : public StyleFormat {
public:
    FormatColor();
    void apply(int nameIndex, const std::string& value, LabelStyle& label) override;
};

// "font" with a font resource and its section ("name,section"), "/font".
class FormatFont : public StyleFormat {
public:
    FormatFont();
    void apply(int nameIndex, const std::string& value, LabelStyle& label) override;
};

// "image" with "name,section,placement,flow".
class FormatImage : public StyleFormat {
public:
    FormatImage();
    void apply(int nameIndex, const std::string& value, LabelStyle& label) override;
};

// "wrapstyle" with autowidth, wordwrap or truncate, "/wrapstyle".
class FormatWrapStyle : public StyleFormat {
public:
    FormatWrapStyle();
    void apply(int nameIndex, const std::string& value, LabelStyle& label) override;
};

// "alignv" with top, center, baseline or bottom, "/alignv".
class FormatAlignV : public StyleFormat {
public:
    FormatAlignV();
    void apply(int nameIndex, const std::string& value, LabelStyle& label) override;
};

// "alignh" with left, center or right, "/alignh".
class FormatAlignH : public StyleFormat {
public:
    FormatAlignH();
    void apply(int nameIndex, const std::string& value, LabelStyle& label) override;
};

// "tabs" with the stops ("100,200"); "tab" to the next stop, or "tab=k" to stop k.
class FormatTab : public StyleFormat {
public:
    FormatTab();
    void apply(int nameIndex, const std::string& value, LabelStyle& label) override;
};

// "width" with the label's new width.
class FormatWidth : public StyleFormat {
public:
    FormatWidth();
    void apply(int nameIndex, const std::string& value, LabelStyle& label) override;
};

} // namespace VQ2
