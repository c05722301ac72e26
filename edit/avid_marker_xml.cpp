// Media Composer's marker list as XML (Markers window > Export Markers, XML):
//
//   <!DOCTYPE Avid:StreamItems SYSTEM "AvidSettingsFile.dtd">
//   <Avid:StreamItems xmlns:Avid="http://www.avid.com">
//    <Avid:XMLFileData>
//     <AvClass id="ATTR">                                        <- one marker
//      <List id="OMFI:ATTR:AttrRefs">
//       <ListElem>
//        <AvProp id="ATTR" name="OMFI:ATTB:Name" type="string">_ATN_CRM_COM</AvProp>
//        <AvProp id="ATTR" name="OMFI:ATTB:StringAttribute" type="string">ABC_010</AvProp>
//       </ListElem>                                              <- one name/value pair
//       ... _ATN_CRM_TC, _ATN_CRM_TRK, _ATN_CRM_COLOR, _ATN_CRM_USER, _ATN_CRM_LENGTH
//
// The pairs carry the names AAF comment markers use. _ATN_CRM_TC is a timecode or a frame count
// from the start of the timeline. The document type names an external file that is never
// loaded; a document that declares entities is refused, so nothing is ever expanded.
#include "core/text.h"
#include "edit/marker_file.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace platewise::edit {

namespace {

// Elements deeper than this stop the parse with a failure. depth_ counts the root as level 1, so
// the root and 63 levels beneath it are accepted.
constexpr int max_depth = 64;
constexpr const char* root_name = "Avid:StreamItems";

// An ASCII digit test, used to recognise a _ATN_CRM_TC made only of digits as a frame count rather
// than a timecode.
bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Runs one expat parse of a marker list into the MarkerFile it was given. ListElem name/value
// pairs are grouped under the innermost open AvClass, and each AvClass that closes with a place
// becomes a FileMarker. Problems found inside handlers are only recorded and the parser stopped;
// run turns them into Error afterwards.
class MarkerXml
{
public:
    // Keeps references to display_name and file, so both must outlive this object. A null parser
    // from XML_ParserCreate can only mean allocation failed.
    MarkerXml(const std::string& display_name, MarkerFile& file)
        : display_name_(display_name)
        , file_(file)
        , parser_(XML_ParserCreate("UTF-8")) // the text is decoded already, whatever it says
    {
        if (parser_ == nullptr) {
            throw std::bad_alloc();
        }
        // The static thunks find this object through expat's user data pointer, which is why
        // copying is deleted.
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &MarkerXml::start_thunk, &MarkerXml::end_thunk);
        XML_SetCharacterDataHandler(parser_, &MarkerXml::text_thunk);
        // Any entity declaration fails the parse as soon as it is seen, before anything could be
        // expanded.
        XML_SetEntityDeclHandler(parser_, &MarkerXml::entity_thunk);
    }
    ~MarkerXml() { XML_ParserFree(parser_); }
    MarkerXml(const MarkerXml&) = delete;
    MarkerXml& operator=(const MarkerXml&) = delete;

    // On error, an exception caught in a handler is reported first, then a recorded failure, then
    // expat's own error code. An empty text still makes one final call with length 0; expat
    // answers no-elements, which is reported as cut short.
    void run(std::string_view text)
    {
        // Fed in pieces, so that no length passes an int.
        constexpr std::size_t piece = 1 << 20;
        std::size_t pos = 0;
        do {
            const std::size_t n = std::min(piece, text.size() - pos);
            // Only the last piece is final. For example, 2.5 MiB goes in as 1 MiB, 1 MiB and then
            // a final 0.5 MiB.
            const bool final = pos + n == text.size();
            if (XML_Parse(parser_, text.data() + pos, static_cast<int>(n), final) ==
                XML_STATUS_ERROR) {
                if (thrown_) {
                    std::rethrow_exception(thrown_);
                }
                if (!failure_.empty()) {
                    throw Error(display_name_ + ": " + failure_);
                }
                const XML_Error code = XML_GetErrorCode(parser_);
                const std::string line = std::to_string(XML_GetCurrentLineNumber(parser_));
                // These codes mean the input ended mid-document, so they are reported as cut short
                // rather than damaged.
                if (code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
                    code == XML_ERROR_PARTIAL_CHAR) {
                    throw Error(display_name_ + ": the XML is cut short (line " + line + ")");
                }
                throw Error(display_name_ + ": the XML is damaged (line " + line + ": " +
                            XML_ErrorString(code) + ")");
            }
            pos += n;
        } while (pos < text.size());
    }

private:
    struct Pair
    {
        std::string name;
        std::string value;
    };

    // Only the first reason is kept. Stopping without resume makes XML_Parse return an error,
    // which run then reports using that reason.
    void fail(std::string reason)
    {
        if (failure_.empty()) {
            failure_ = std::move(reason);
        }
        XML_StopParser(parser_, XML_FALSE);
    }

    std::string line() const { return std::to_string(XML_GetCurrentLineNumber(parser_)); }

    void on_start(const char* name, const XML_Char** atts)
    {
        if (++depth_ > max_depth) {
            fail("the XML is nested too deeply (line " + line() + ")");
            return;
        }
        // The root's name is the only check at level 1; its attributes are ignored.
        if (depth_ == 1) {
            if (std::strcmp(name, root_name) != 0) {
                fail(std::string("is XML but no Avid marker list: its root is <") + name +
                     ">, not <" + root_name + ">");
            }
            return;
        }
        const char* prop_name = nullptr;
        // If the name attribute appears more than once, the last one wins. Only AvProp makes use
        // of it.
        for (const XML_Char** a = atts; a[0] != nullptr; a += 2) {
            if (std::strcmp(a[0], "name") == 0) {
                prop_name = a[1];
            }
        }
        // Each AvClass pushes its own pair list and start line, so a nested AvClass collects into
        // its own list while the outer one waits.
        if (std::strcmp(name, "AvClass") == 0) {
            // Every attribute list opens one; those with a place are markers.
            markers_.emplace_back();
            marker_lines_.push_back(XML_GetCurrentLineNumber(parser_));
        } else if (std::strcmp(name, "ListElem") == 0) {
            element_name_.clear();
            element_value_.clear();
            in_element_ = true;
        } else if (std::strcmp(name, "AvProp") == 0 && in_element_ && prop_name != nullptr) {
            const std::string_view prop(prop_name);
            if (prop == "OMFI:ATTB:Name") {
                reading_ = &element_name_;
            } else if (prop.ends_with("Attribute")) {
                reading_ = &element_value_;
            }
            if (reading_ != nullptr) {
                // Clearing means a property repeated within one ListElem keeps only its last text.
                reading_->clear();
            }
        }
    }

    void on_end(const char* name)
    {
        --depth_;
        if (std::strcmp(name, "AvProp") == 0) {
            reading_ = nullptr;
        } else if (std::strcmp(name, "ListElem") == 0) {
            in_element_ = false;
            // A pair with an empty name, or one outside any AvClass, is dropped. Clearing
            // afterwards leaves the moved-from strings empty for the next ListElem.
            if (!markers_.empty() && !element_name_.empty()) {
                markers_.back().push_back({std::move(element_name_), std::move(element_value_)});
            }
            element_name_.clear();
            element_value_.clear();
        } else if (std::strcmp(name, "AvClass") == 0 && !markers_.empty()) {
            finish_marker();
        }
    }

    // An AvClass that ends: a marker when it has a place, else some other attribute list.
    void finish_marker()
    {
        // Popping first lets an enclosing AvClass go on collecting after an inner one ends.
        std::vector<Pair> pairs = std::move(markers_.back());
        const unsigned long long line_number = marker_lines_.back();
        markers_.pop_back();
        marker_lines_.pop_back();
        // Returns the first pair with the key, or null if there is none; later duplicates are
        // ignored.
        const auto value = [&pairs](std::string_view key) -> const std::string* {
            for (const Pair& pair : pairs) {
                if (pair.name == key) {
                    return &pair.value;
                }
            }
            return nullptr;
        };
        const std::string* place = value("_ATN_CRM_TC");
        // An AvClass without _ATN_CRM_TC is some other attribute list and is skipped silently.
        if (place == nullptr) {
            return;
        }
        FileMarker marker;
        marker.line = static_cast<std::size_t>(line_number);
        const std::string_view tc = trim_marker_text(*place);
        // A digits-only place of up to 12 characters is a frame count, and 12 digits always fit in
        // long long. For example, "86400" gives frame 86400, while "01:00:00:00" goes on to
        // read_marker_timecode.
        if (!tc.empty() && tc.size() <= 12 && std::all_of(tc.begin(), tc.end(), is_digit)) {
            marker.frame = std::stoll(std::string(tc));
        } else if (const std::optional<MarkerTimecode> read = read_marker_timecode(tc)) {
            marker.timecode = read->label;
            // The flag is sticky: one drop-frame marker marks the whole file as drop-frame.
            file_.drop_frame = file_.drop_frame || read->drop_frame;
        } else {
            // An unreadable place stops the whole parse instead of skipping the marker. The quoted
            // value is cut to 60 characters.
            fail("the marker on line " + std::to_string(line_number) + ": _ATN_CRM_TC \"" +
                 std::string(tc.substr(0, 60)) +
                 "\" is neither a timecode HH:MM:SS:FF nor a frame count");
            return;
        }
        if (const std::string* track = value("_ATN_CRM_TRK")) {
            marker.track = std::string(trim_marker_text(*track));
        }
        // The extended colour wins when its raw value is non-empty, so a whitespace-only extended
        // colour still wins and trims to empty.
        const std::string* colour = value("_ATN_CRM_COLOR_EXTENDED");
        if (colour == nullptr || colour->empty()) {
            colour = value("_ATN_CRM_COLOR");
        }
        if (colour != nullptr) {
            marker.colour = text::to_lower(trim_marker_text(*colour));
        }
        if (const std::string* comment = value("_ATN_CRM_COM")) {
            marker.comment = std::string(trim_marker_text(*comment));
        }
        // _ATN_CRM_MARKNAME is preferred when non-empty; otherwise _ATN_CRM_USER is used.
        const std::string* name = value("_ATN_CRM_MARKNAME");
        if (name == nullptr || name->empty()) {
            name = value("_ATN_CRM_USER");
        }
        if (name != nullptr) {
            marker.name = std::string(trim_marker_text(*name));
        }
        // The check comes after the marker is built, so the marker that would go past max_markers
        // fails the parse.
        if (file_.markers.size() >= max_markers) {
            fail("holds more than " + std::to_string(max_markers) + " markers");
            return;
        }
        file_.markers.push_back(std::move(marker));
    }

    void on_text(const XML_Char* text, std::size_t length)
    {
        if (reading_ == nullptr) {
            return;
        }
        // Expat may deliver one value in several calls, so the limit is checked against the
        // accumulated length, not against one piece.
        if (reading_->size() + length > max_marker_line_length) {
            fail("a value on line " + line() + " is longer than " +
                 std::to_string(max_marker_line_length / 1024) + " KiB");
            return;
        }
        reading_->append(text, length);
    }

    // Exceptions must not unwind through expat's C frames: keep the first and stop.
    template <typename Call> static void guarded(void* data, Call&& call)
    {
        auto* self = static_cast<MarkerXml*>(data);
        if (self->stopped()) {
            return;
        }
        try {
            call(*self);
        } catch (...) {
            if (!self->thrown_) {
                self->thrown_ = std::current_exception();
            }
            XML_StopParser(self->parser_, XML_FALSE);
        }
    }

    bool stopped() const { return thrown_ || !failure_.empty(); }

    static void XMLCALL start_thunk(void* data, const XML_Char* name, const XML_Char** atts)
    {
        guarded(data, [&](MarkerXml& self) { self.on_start(name, atts); });
    }
    static void XMLCALL end_thunk(void* data, const XML_Char* name)
    {
        guarded(data, [&](MarkerXml& self) { self.on_end(name); });
    }
    static void XMLCALL text_thunk(void* data, const XML_Char* text, int length)
    {
        guarded(data,
                [&](MarkerXml& self) { self.on_text(text, static_cast<std::size_t>(length)); });
    }
    // All declaration details are ignored; the mere presence of a declaration fails the parse.
    static void XMLCALL entity_thunk(void* data,
                                     const XML_Char*,
                                     int,
                                     const XML_Char*,
                                     int,
                                     const XML_Char*,
                                     const XML_Char*,
                                     const XML_Char*,
                                     const XML_Char*)
    {
        guarded(data, [](MarkerXml& self) { self.fail("the XML declares entities"); });
    }

    const std::string& display_name_;
    MarkerFile& file_;
    XML_Parser parser_;
    int depth_ = 0;
    std::vector<std::vector<Pair>> markers_; // the AvClass lists open now, innermost last
    // Runs parallel to markers_: the line on which each open AvClass started, which becomes its
    // marker's line.
    std::vector<unsigned long long> marker_lines_;
    bool in_element_ = false;
    std::string element_name_;
    std::string element_value_;
    // Points at element_name_ or element_value_ while a wanted AvProp is open, and is null
    // otherwise.
    std::string* reading_ = nullptr;
    std::string failure_;
    std::exception_ptr thrown_;
};

} // namespace

// Markers are appended in the order their AvClass elements close. Every error is thrown as Error,
// prefixed with display_name.
MarkerFile parse_avid_marker_xml(std::string_view text, const std::string& display_name)
{
    MarkerFile file;
    file.format = MarkerFileFormat::avid_xml;
    MarkerXml xml(display_name, file);
    xml.run(text);
    return file;
}

} // namespace platewise::edit
