/*
 * Turns a line-based text description of particle effects into a PyroFileData. Each line is cut
 * into words, and Builder interprets them according to the block it is in: a shape, an emitter, or
 * a layer of that emitter. The first word is looked up as a keyword or in name tables that map to
 * profile numbers, and the remaining words go to small parsers for numbers, colours and key lists.
 * Errors in the text are thrown as Failure from any depth and become one message with the line
 * number. References are resolved once, after the last line.
 */
#include "EffectDescription.h"

#include "ProceduralImage.h"

#include "render/particles/PyroProfile.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace PyroWriter {

using namespace PyroParticles;

namespace {

// Pairs a word of the description with its profile number. For curves the number counts from 1, so
// the readers subtract 1 to get the index into the curves array.
struct Named {
    const char* name;
    int number;
};

const Named kEmitterCurves[] = {
    {"duration", profile::kDuration},       {"rateFactor", profile::kRateFactor}, {"sizeFactor", profile::kSizeFactor},
    {"speedFactor", profile::kSpeedFactor}, {"lifeFactor", profile::kLifeFactor}, {"direction", profile::kDirection},
    {"spread", profile::kSpread},           {"areaWidth", profile::kAreaWidth},   {"areaHeight", profile::kAreaHeight},
};
// These numbers must lie within 1 to 4, because emitterLine uses them to pick one of flag1 to
// flag4.
const Named kEmitterFlags[] = {
    {"ellipse", profile::kAreaEllipse},
    {"followEmitter", profile::kFollowEmitter},
    {"outline", profile::kAreaOutline},
};
const Named kLayerCurves[] = {
    {"rate", profile::kRate},
    {"burst", profile::kBurst},
    {"life", profile::kLife},
    {"lifeVariation", profile::kLifeVariation},
    {"speed", profile::kSpeed},
    {"speedVariation", profile::kSpeedVariation},
    {"size", profile::kSize},
    {"sizeVariation", profile::kSizeVariation},
    {"spin", profile::kSpin},
    {"spinVariation", profile::kSpinVariation},
    {"angle", profile::kAngle},
    {"angleVariation", profile::kAngleVariation},
    {"sizeOverLife", profile::kSizeOverLife},
    {"speedOverLife", profile::kSpeedOverLife},
    {"spinOverLife", profile::kSpinOverLife},
    {"gravity", profile::kGravity},
    {"wind", profile::kWind},
    {"opacityOverLife", profile::kOpacityOverLife},
};
// The first two have fields of their own in a layer. Any other entry is stored as a bit of
// flagBits, counted from number 4, so an entry added here needs a number of at least 4 or its own
// branch in layerLine.
const Named kLayerFlags[] = {
    {"alignToMotion", profile::kAlignToMotion},
    {"randomStartFrame", profile::kRandomStartFrame},
    {"hidden", profile::kLayerHidden},
};
const Named kBlends[] = {
    {"normal", profile::kBlendNormal},
    {"additive", profile::kBlendAdditive},
    {"multiply", profile::kBlendMultiply},
};

// The table's length is deduced from the array, so tables need no end marker. The match is exact,
// including case, and an unknown name gives null, which callers turn into an error or use to try
// something else.
template <size_t N> const Named* find(const Named (&table)[N], const std::string& name)
{
    for (const Named& entry : table)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// Carries a message from the parsers up to parseEffectDescription, which adds the line number. The
// code in between therefore needs neither error returns nor knowledge of where it is in the text.
class Failure {
public:
    explicit Failure(std::string text) : text(std::move(text)) {}
    std::string text;
};

bool parseNumber(const std::string& text, float& out)
{
    // On an empty text strtof leaves end at the terminator, which the test below would accept as a
    // complete number 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    // Trailing characters make the text invalid, so "3px" fails. The finite test turns away "inf"
    // and "nan", which strtof accepts, as well as values too large for a float.
    return *end == '\0' && std::isfinite(out);
}

bool parseHexColour(const std::string& text, ColorValue& out)
{
    // The length decides whether alpha is given, and it also keeps the value within 32 bits.
    if (text.size() != 6 && text.size() != 8)
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0')
        return false;
    // Six digits carry no alpha and are made opaque: FF8000 becomes 0xFFFF8000, which gives red 1,
    // green 128/255, blue 0 and alpha 1. The text puts alpha first, but the channels are stored
    // red, green, blue, alpha.
    const uint32_t argb = text.size() == 6 ? (0xFF000000u | uint32_t(value)) : uint32_t(value);
    out = {float((argb >> 16) & 0xFFu) / 255.0f, float((argb >> 8) & 0xFFu) / 255.0f, float(argb & 0xFFu) / 255.0f,
           float(argb >> 24) / 255.0f};
    return true;
}

// "time:value" splits at the colon; a lone value is time 0.
void splitKey(const std::string& token, std::string& time, std::string& value, bool alone)
{
    // Only the first colon splits. In "0:1:2" the value is "1:2", which the value's own parser
    // then rejects.
    const size_t colon = token.find(':');
    if (colon == std::string::npos) {
        if (!alone)
            throw Failure("'" + token + "' is not a time:value key");
        time = "0";
        value = token;
        return;
    }
    time = token.substr(0, colon);
    value = token.substr(colon + 1);
}

float parseTime(const std::string& text, float previous, bool first)
{
    float time;
    if (!parseNumber(text, time))
        throw Failure("'" + text + "' is not a number");
    // Equal times are allowed, so two keys may share a moment. The first key has nothing to be
    // compared with and may even have a negative time.
    if (!first && time < previous)
        throw Failure("key times must not go back");
    return time;
}

// Keys from words[1] up to end: one value alone (at time 0), or TIME:VALUE keys in time order.
template <typename Key, typename ReadValue>
std::vector<Key> parseKeys(const std::vector<std::string>& words, size_t end, ReadValue readValue)
{
    std::vector<Key> keys;
    for (size_t i = 1; i < end; ++i) {
        std::string time, value;
        // An end of 2 means one word follows the name, and only then may the time be left out.
        // "size 3" yields a single key at time 0, while "size 3 5" fails on its first key.
        splitKey(words[i], time, value, end == 2);
        Key key;
        key.time = parseTime(time, keys.empty() ? 0.0f : keys.back().time, keys.empty());
        readValue(value, key);
        keys.push_back(key);
    }
    return keys;
}

// A curve from the words after its name: its keys, then optionally "smooth".
Curve parseCurve(const std::vector<std::string>& words)
{
    Curve curve;
    size_t end = words.size();
    if (end > 1 && words.back() == "smooth") {
        curve.smooth = 1;
        --end;
    }
    // Checked after "smooth" is taken off, so "size smooth" leaves an end of 1 and is reported as
    // lacking a value.
    if (end < 2)
        throw Failure("'" + words[0] + "' needs a value");
    curve.keys = parseKeys<CurveKey>(words, end, [](const std::string& value, CurveKey& key) {
        if (!parseNumber(value, key.value))
            throw Failure("'" + value + "' is not a number");
    });
    return curve;
}

// Colour keys (RRGGBB or AARRGGBB values), then optionally "repeat N".
ColorCurve parseColour(const std::vector<std::string>& words)
{
    ColorCurve curve;
    size_t end = words.size();
    // The option is recognised by its place, second from the end, and removed before the keys are
    // read. For "color repeat 3" the end drops from 3 to 1, and the check below reports the
    // missing colour.
    if (end > 2 && words[end - 2] == "repeat") {
        float repeat;
        if (!parseNumber(words[end - 1], repeat) || repeat < 0.0f || repeat != std::floor(repeat))
            throw Failure("'" + words[end - 1] + "' is not a repeat count");
        curve.repeat = uint32_t(repeat);
        end -= 2;
    }
    if (end < 2)
        throw Failure("'color' needs a colour");
    curve.keys = parseKeys<ColorKey>(words, end, [](const std::string& value, ColorKey& key) {
        if (!parseHexColour(value, key.channels))
            throw Failure("'" + value + "' is not a colour (RRGGBB or AARRGGBB)");
    });
    return curve;
}

// Keeps the current block as three pointers. Either m_Shape or m_Emitter is set once a block has
// begun, not both, and m_Layer is set only while its emitter is. Blocks have no closing word: the
// next "shape" or "emitter" ends the current one.
class Builder {
public:
    explicit Builder(PyroFileData& out) : m_File(out) {}

    void line(const std::vector<std::string>& words)
    {
        // The two block words are tested first so that they work from within any block. m_Layer
        // must be tested before m_Emitter, which stays set while a layer is open.
        const std::string& keyword = words[0];
        if (keyword == "shape")
            beginShape(words);
        else if (keyword == "emitter")
            beginEmitter(words);
        else if (m_Shape)
            shapeLine(words);
        else if (m_Layer)
            layerLine(words);
        else if (m_Emitter)
            emitterLine(words);
        else
            throw Failure("'" + keyword + "' outside a shape or emitter");
    }

private:
    static const std::string& name(const std::vector<std::string>& words)
    {
        if (words.size() != 2)
            throw Failure("'" + words[0] + "' takes one name");
        return words[1];
    }

    void beginShape(const std::vector<std::string>& words)
    {
        const std::string& shapeName = name(words);
        for (const Shape& shape : m_File.shapes)
            if (shape.name == shapeName)
                throw Failure("shape '" + shapeName + "' is already defined");
        Shape shape;
        shape.name = shapeName;
        // Ids count from 1 in order of definition. They stay unique because shapes are only ever
        // appended.
        shape.id = static_cast<uint32_t>(m_File.shapes.size() + 1);
        m_File.shapes.push_back(shape);
        // Taken after the append, because the list's element is a copy of the local shape and
        // growing the list may move its elements. The next append replaces this pointer too.
        m_Shape = &m_File.shapes.back();
        m_Emitter = nullptr;
        m_Layer = nullptr;
    }

    void beginEmitter(const std::vector<std::string>& words)
    {
        const std::string& emitterName = name(words);
        if (m_File.findEmitter(emitterName))
            throw Failure("emitter '" + emitterName + "' is already defined");
        m_File.emitters.emplace_back();
        m_Emitter = &m_File.emitters.back();
        m_Emitter->name = emitterName;
        m_Shape = nullptr;
        m_Layer = nullptr;
    }

    void shapeLine(const std::vector<std::string>& words)
    {
        if (words[0] == "frame") {
            if (words.size() < 3 || words.size() > 4)
                throw Failure("'frame' takes a kind, a size and optionally a colour");
            if (!isFrameKind(words[1]))
                throw Failure("unknown frame kind '" + words[1] + "'");
            float size;
            if (!parseNumber(words[2], size) || size < 1.0f || size > float(kMaxFrameSize) || size != std::floor(size))
                throw Failure("'" + words[2] + "' is not a frame size (1 to 1022)");
            ColorValue c{1.0f, 1.0f, 1.0f, 1.0f};
            if (words.size() == 4 && !parseHexColour(words[3], c))
                throw Failure("'" + words[3] + "' is not a colour (RRGGBB or AARRGGBB)");
            // Reverses the division by 255 in parseHexColour. Rounding matters here, since
            // truncating could turn a product just below 128 into 127.
            auto byte = [](float v) { return uint32_t(std::lround(v * 255.0f)); };
            const uint32_t argb = byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
            ShapeFrame frame;
            frame.image = makeFramePng(words[1], int(size), argb);
            if (frame.image.empty())
                throw Failure("the frame image could not be made");
            m_Shape->frames.push_back(std::move(frame));
        } else if (words[0] == "animation") {
            // The rate is parsed straight into the shape. A bad number may overwrite it, but the
            // exception then ends the whole parse.
            if (words.size() < 2 || !parseNumber(words[1], m_Shape->rate))
                throw Failure("'animation' takes frames per second first");
            for (size_t i = 2; i < words.size(); ++i) {
                float cycles;
                if (words[i] == "reverse") {
                    m_Shape->reverse = 1;
                } else if (words[i] == "pingpong") {
                    // Options may come in any order. "cycles" also consumes the word after it; if
                    // that is missing or not a whole number from 0 up, the error names "cycles"
                    // itself.
                    m_Shape->pingPong = 1;
                } else if (words[i] == "cycles" && i + 1 < words.size() && parseNumber(words[i + 1], cycles) &&
                           cycles >= 0.0f && cycles == std::floor(cycles)) {
                    m_Shape->cycles = uint32_t(cycles);
                    ++i;
                } else {
                    throw Failure("'" + words[i] + "' is not an animation option");
                }
            }
        } else {
            throw Failure("'" + words[0] + "' is not a shape line");
        }
    }

    void emitterLine(const std::vector<std::string>& words)
    {
        if (words[0] == "layer") {
            if (words.size() > 2)
                throw Failure("'layer' takes at most a name");
            m_Emitter->layers.emplace_back();
            m_Layer = &m_Emitter->layers.back();
            m_Layer->name = words.size() == 2 ? words[1] : "";
            // Gives the layer a blend even when its description has no "blend" line; a later one
            // replaces it.
            profile::setLayerBlend(*m_Layer, profile::kBlendNormal);
        } else if (words[0] == "flag") {
            const Named* flag = find(kEmitterFlags, name(words));
            if (!flag)
                throw Failure("unknown emitter flag '" + words[1] + "'");
            uint32_t* flags[] = {&m_Emitter->flag1, &m_Emitter->flag2, &m_Emitter->flag3, &m_Emitter->flag4};
            *flags[flag->number - 1] = 1;
        } else if (const Named* curve = find(kEmitterCurves, words[0])) {
            m_Emitter->curves[size_t(curve->number - 1)] = parseCurve(words);
        } else {
            throw Failure("'" + words[0] + "' is not an emitter line");
        }
    }

    void layerLine(const std::vector<std::string>& words)
    {
        // A further "layer" adds to the same emitter. Other emitter lines must come before the
        // first layer: after it, "flag ellipse" is looked up among the layer flags and fails.
        if (words[0] == "layer") {
            emitterLine(words);
        } else if (words[0] == "useShape") {
            const std::string& shapeName = name(words);
            const Shape* shape = nullptr;
            // Searches the shapes defined so far, so a shape has to stand above the layers that
            // use it. Names are unique, so at most one matches.
            for (const Shape& s : m_File.shapes)
                if (s.name == shapeName)
                    shape = &s;
            if (!shape)
                throw Failure("unknown shape '" + shapeName + "'");
            m_Layer->hasShape = 1;
            m_Layer->shapeId = shape->id;
        } else if (words[0] == "blend") {
            const Named* blend = find(kBlends, name(words));
            if (!blend)
                throw Failure("unknown blend '" + words[1] + "' (normal, additive or multiply)");
            profile::setLayerBlend(*m_Layer, profile::LayerBlend(blend->number));
        } else if (words[0] == "color") {
            m_Layer->color = parseColour(words);
        } else if (words[0] == "flag") {
            const Named* flag = find(kLayerFlags, name(words));
            if (!flag)
                throw Failure("unknown layer flag '" + words[1] + "'");
            if (flag->number == profile::kAlignToMotion)
                m_Layer->flag2 = 1;
            else if (flag->number == profile::kRandomStartFrame)
                m_Layer->flag3 = 1;
            else
                m_Layer->flagBits |= 1u << (flag->number - 4);
        } else if (const Named* curve = find(kLayerCurves, words[0])) {
            m_Layer->curves[size_t(curve->number - 1)] = parseCurve(words);
        } else {
            throw Failure("'" + words[0] + "' is not a layer line");
        }
    }

    PyroFileData& m_File;
    Shape* m_Shape = nullptr;
    Emitter* m_Emitter = nullptr;
    Layer* m_Layer = nullptr;
};

} // namespace

// The output is reset first, so nothing of its earlier content remains. On failure it holds
// whatever was built before the error and its references are not resolved; on success the error
// text is left untouched.
bool parseEffectDescription(const std::string& text, PyroFileData& out, std::string& error)
{
    out = PyroFileData();
    Builder builder(out);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    try {
        while (std::getline(lines, line)) {
            // Blank and comment lines count too, so the number reported matches the line in the
            // text.
            ++number;
            // A '#' starts a comment even inside a word, so colours are written without it: "color
            // #FF0000" is cut to "color" and fails for want of a colour.
            const size_t comment = line.find('#');
            if (comment != std::string::npos)
                line.erase(comment);
            std::istringstream wordStream(line);
            std::vector<std::string> words;
            for (std::string word; wordStream >> word;)
                words.push_back(word);
            // Builder::line reads words[0] unchecked, so empty lines must not reach it.
            if (!words.empty())
                builder.line(words);
        }
    } catch (const Failure& failure) {
        error = "line " + std::to_string(number) + ": " + failure.text;
        return false;
    }
    out.resolveReferences();
    return true;
}

} // namespace PyroWriter
