// Office Open XML workbooks (.xlsx): a zip archive of XML parts. The parts and fields we use:
//
//   _rels/.rels                 <Relationship Type=".../officeDocument" Target="xl/workbook.xml"/>
//   xl/workbook.xml             <workbookPr date1904="1"/>             (absent: 1900 system)
//                               <sheets><sheet name="Pulls" r:id="rId2"/></sheets>  (tab order)
//   xl/_rels/workbook.xml.rels  <Relationship Id="rId2" Target="worksheets/sheet2.xml"/>
//                               and the sharedStrings and styles parts by their Type
//   xl/styles.xml               <numFmts><numFmt numFmtId="164" formatCode="dd-mm-yyyy"/>
//                               <cellXfs><xf numFmtId="164"/>...   (a cell's s="1" is the
//                               index into cellXfs; the format tells dates from numbers)
//   xl/sharedStrings.xml        <sst><si><t>Shot</t></si><si><r><t>ri</t></r><r><t>ch</t></r>
//                               </si>...   (rich runs joined; <rPh> phonetic runs left out)
//   xl/worksheets/sheet1.xml    <sheetData><row r="2"><c r="B2" s="1" t="s"><v>0</v></c>
//                                  <c r="C2" t="str"><f>A1&amp;"x"</f><v>result</v></c>
//                                  <c r="D2" t="inlineStr"><is><t>text</t></is></c>
//                               t: s shared string index, str formula text, inlineStr, b
//                               boolean, e error, d ISO date, n or absent a number. The
//                               formula <f> is never evaluated: its stored <v> is the value.
//                               r on rows and cells may be left out: they follow the previous.
//
// The small parts are parsed whole with pugixml; the sheet and the shared strings stream
// through expat, so a 100,000-row sheet never exists as a tree, and a read of the first rows
// stops inflating the sheet there and decodes only the shared strings those rows use.
#include "core/text.h"
#include "workbook/number_format.h"
#include "workbook/workbook_format.h"

#include <expat.h>
#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>

namespace platewise::workbook {

namespace {

constexpr std::size_t read_chunk = 64 * 1024;

// ---------------------------------------------------------------------------------------------
// zip access

struct ZipCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

// The parsed form of one .xlsx file: everything but the sheets and the shared strings.
struct XlsxBook
{
    std::string name; // the file name messages give
    std::shared_ptr<const std::string> bytes;
    ReadLimits limits;
    std::vector<std::string> sheet_names;
    std::vector<std::string> sheet_parts; // empty where the workbook names no part
    std::string shared_strings_part;      // empty when the workbook has none
    std::vector<bool> date_styles;        // per cellXfs index: whether it shows a date
    bool date_1904 = false;
};

ZipPtr open_zip(const XlsxBook& book)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(book.bytes->data(), book.bytes->size(), 0, &error);
    if (source == nullptr) {
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw workbook_error(book.name, reason);
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        zip_source_free(source);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw workbook_error(book.name, "it is not a readable zip archive (" + reason + ")");
    }
    zip_error_fini(&error);
    return ZipPtr(archive);
}

std::optional<zip_uint64_t> find_part(zip_t* archive, const std::string& name)
{
    // Part names compare without regard to case (Open Packaging Conventions).
    const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) {
        return std::nullopt;
    }
    return static_cast<zip_uint64_t>(index);
}

// One zip member, inflated in chunks. Counts what it really inflates (a member's declared size
// is the writer's claim, not a bound) and stops at the size and ratio bounds.
class PartStream
{
public:
    PartStream(zip_t* archive, const XlsxBook& book, std::string name, std::uint64_t max_bytes)
        : book_(book)
        , name_(std::move(name))
        , max_bytes_(max_bytes)
    {
        const auto index = find_part(archive, name_);
        if (!index) {
            throw workbook_error(book_.name, "the part " + name_ + " is missing");
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, *index, 0, &stat) != 0) {
            throw workbook_error(book_.name, "the part " + name_ + " cannot be read");
        }
        if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > max_bytes_) {
            throw too_large();
        }
        if ((stat.valid & ZIP_STAT_COMP_SIZE) != 0) {
            compressed_ = stat.comp_size;
        }
        file_.reset(zip_fopen_index(archive, *index, 0));
        if (!file_) {
            throw workbook_error(book_.name, "the part " + name_ + " cannot be opened (" +
                                                 zip_strerror(archive) + ")");
        }
    }

    const std::string& name() const { return name_; }

    // Up to `size` bytes; 0 at the end.
    std::size_t read(char* buffer, std::size_t size)
    {
        const zip_int64_t n = zip_fread(file_.get(), buffer, size);
        if (n < 0) {
            throw workbook_error(book_.name,
                                 "the part " + name_ + " is damaged (" +
                                     zip_error_strerror(zip_file_get_error(file_.get())) + ")");
        }
        total_ += static_cast<std::uint64_t>(n);
        if (total_ > max_bytes_) {
            throw too_large();
        }
        if (total_ > book_.limits.ratio_floor_bytes &&
            total_ / std::max<std::uint64_t>(compressed_, 1) > book_.limits.max_ratio) {
            throw workbook_error(book_.name, "the part " + name_ +
                                                 " inflates far beyond its compressed size "
                                                 "(a zip bomb?)");
        }
        return static_cast<std::size_t>(n);
    }

private:
    Error too_large() const
    {
        return workbook_error(book_.name, "the part " + name_ + " is larger than " +
                                              std::to_string(max_bytes_) + " bytes");
    }

    const XlsxBook& book_;
    std::string name_;
    std::uint64_t max_bytes_;
    std::uint64_t compressed_ = 0;
    std::uint64_t total_ = 0;
    ZipFilePtr file_;
};

std::string read_small_part(zip_t* archive, const XlsxBook& book, const std::string& name)
{
    PartStream stream(archive, book, name, book.limits.max_small_part_bytes);
    std::string content;
    char buffer[read_chunk];
    while (const std::size_t n = stream.read(buffer, sizeof buffer)) {
        content.append(buffer, n);
    }
    return content;
}

// ---------------------------------------------------------------------------------------------
// small parts (pugixml)

std::string_view local_name(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon != nullptr ? std::string_view(colon + 1) : std::string_view(name);
}

pugi::xml_node child_named(pugi::xml_node node, std::string_view name)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element && local_name(child.name()) == name) {
            return child;
        }
    }
    return {};
}

void parse_small_part(pugi::xml_document& doc,
                      const std::string& content,
                      const XlsxBook& book,
                      const std::string& name)
{
    const pugi::xml_parse_result result = doc.load_buffer(content.data(), content.size());
    if (!result) {
        throw workbook_error(book.name, "the part " + name + " is not well-formed XML (" +
                                            result.description() + " at byte " +
                                            std::to_string(result.offset) + ")");
    }
}

struct Relationship
{
    std::string type;
    std::string target; // resolved to a part name
};

// "xl/" + "worksheets/sheet1.xml", "/xl/x.xml" or "../x.xml", normalised.
std::string resolve_target(const std::string& base_dir, const std::string& target)
{
    std::string joined =
        !target.empty() && target.front() == '/' ? target.substr(1) : base_dir + target;
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= joined.size()) {
        const std::size_t slash = std::min(joined.find('/', start), joined.size());
        const std::string segment = joined.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& segment : segments) {
        if (!out.empty()) {
            out += '/';
        }
        out += segment;
    }
    return out;
}

std::map<std::string, Relationship> read_relationships(zip_t* archive,
                                                       const XlsxBook& book,
                                                       const std::string& part)
{
    const std::size_t slash = part.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    const std::string rels_name = dir + "_rels/" + file + ".rels";
    std::map<std::string, Relationship> out;
    if (!find_part(archive, rels_name)) {
        return out;
    }
    pugi::xml_document doc;
    parse_small_part(doc, read_small_part(archive, book, rels_name), book, rels_name);
    for (pugi::xml_node rel : child_named(doc, "Relationships").children()) {
        if (local_name(rel.name()) != "Relationship" ||
            std::string_view(rel.attribute("TargetMode").value()) == "External") {
            continue;
        }
        out[rel.attribute("Id").value()] = {rel.attribute("Type").value(),
                                            resolve_target(dir, rel.attribute("Target").value())};
    }
    return out;
}

bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string find_by_type(const std::map<std::string, Relationship>& rels, std::string_view type)
{
    for (const auto& [id, rel] : rels) {
        if (ends_with(rel.type, type)) {
            return rel.target;
        }
    }
    return {};
}

bool xml_true(std::string_view value)
{
    return value == "1" || value == "true" || value == "on";
}

void read_styles(zip_t* archive, XlsxBook& book, const std::string& part)
{
    if (part.empty() || !find_part(archive, part)) {
        return; // no styles: every number is a plain number
    }
    pugi::xml_document doc;
    parse_small_part(doc, read_small_part(archive, book, part), book, part);
    const pugi::xml_node sheet = child_named(doc, "styleSheet");
    std::map<int, std::string> custom;
    for (pugi::xml_node fmt : child_named(sheet, "numFmts").children()) {
        if (local_name(fmt.name()) == "numFmt") {
            custom[fmt.attribute("numFmtId").as_int(-1)] = fmt.attribute("formatCode").value();
        }
    }
    for (pugi::xml_node xf : child_named(sheet, "cellXfs").children()) {
        if (local_name(xf.name()) != "xf") {
            continue;
        }
        const int id = xf.attribute("numFmtId").as_int(0);
        const auto found = custom.find(id);
        const std::string_view code = found != custom.end() ? found->second : std::string_view();
        book.date_styles.push_back(classify_number_format(id, code) == NumberFormatKind::date);
    }
}

// ---------------------------------------------------------------------------------------------
// streamed parts (expat)

// "_x000D_" in a shared or inline string stands for the character U+000D.
std::string decode_escapes(std::string text)
{
    if (text.find("_x") == std::string::npos) {
        return text;
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            char32_t code = 0;
            bool hex = true;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                const char c = text[k];
                const int digit = c >= '0' && c <= '9'   ? c - '0'
                                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
                hex = hex && digit >= 0;
                code = code * 16 + static_cast<char32_t>(std::max(digit, 0));
            }
            if (hex) {
                text::append_utf8(out, code);
                i += 6;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// True when the NUL-terminated `name` equals `literal`; stops at the first difference instead of
// measuring the name first (this runs for every element of a sheet).
template <std::size_t N> bool name_is(const char* name, const char (&literal)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name[i] != literal[i]) {
            return false;
        }
    }
    return true;
}

// Drives one part through an expat parser, a chunk at a time. Derived classes provide
// on_start(name, attributes), on_end(name) and on_text(text, length); names arrive without the
// prefix of the root element (some writers put every element under "x:"). Document type
// declarations are refused (no entity expansion), and nesting is bounded.
template <class Derived> class XmlStream
{
public:
    XmlStream(PartStream&& in, const XlsxBook& book)
        : in_(std::move(in))
        , book_(book)
        , parser_(XML_ParserCreate(nullptr))
    {
        if (parser_ == nullptr) {
            throw std::bad_alloc();
        }
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &XmlStream::start_thunk, &XmlStream::end_thunk);
        XML_SetCharacterDataHandler(parser_, &XmlStream::text_thunk);
        XML_SetStartDoctypeDeclHandler(parser_, &XmlStream::doctype_thunk);
        // Only so that every finished token is seen: see fed_since_callback_.
        XML_SetCommentHandler(parser_, &XmlStream::comment_thunk);
        XML_SetProcessingInstructionHandler(parser_, &XmlStream::instruction_thunk);
    }
    ~XmlStream() { XML_ParserFree(parser_); }
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // Parses one more chunk. False once the part is finished or parsing was stopped.
    bool feed()
    {
        if (done_) {
            return false;
        }
        void* buffer = XML_GetBuffer(parser_, static_cast<int>(read_chunk));
        if (buffer == nullptr) {
            throw workbook_error(book_.name, "out of memory while parsing " + in_.name());
        }
        const std::size_t n = in_.read(static_cast<char*>(buffer), read_chunk);
        const bool final = n == 0;
        // Every token reaches a callback once it is complete (text also in pieces), so bytes fed
        // without one are a single unfinished token.
        fed_since_callback_ += n;
        if (fed_since_callback_ > book_.limits.max_xml_token_bytes) {
            done_ = true;
            throw workbook_error(
                book_.name, "the part " + in_.name() +
                                " holds an XML token (a comment, text "
                                "or attribute value) larger than " +
                                std::to_string(book_.limits.max_xml_token_bytes >> 20) + " MiB");
        }
        if (XML_ParseBuffer(parser_, static_cast<int>(n), final) == XML_STATUS_ERROR) {
            done_ = true;
            if (thrown_) {
                std::rethrow_exception(thrown_);
            }
            if (!failure_.empty()) {
                throw workbook_error(book_.name, "the part " + in_.name() + " " + failure_);
            }
            if (stopped_) {
                return false;
            }
            throw workbook_error(book_.name,
                                 "the part " + in_.name() + " is not well-formed XML (line " +
                                     std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " +
                                     XML_ErrorString(XML_GetErrorCode(parser_)) + ")");
        }
        done_ = final;
        return !done_;
    }

    void run()
    {
        while (feed()) {
        }
    }

protected:
    // Ends parsing early without an error (the caller has what it needs).
    void stop()
    {
        if (!stopped_) {
            stopped_ = true;
            XML_StopParser(parser_, XML_FALSE);
        }
    }

    // Ends parsing with an error; `reason` follows "the part {name} ".
    void fail(std::string reason)
    {
        if (failure_.empty()) {
            failure_ = std::move(reason);
        }
        stop();
    }

    bool halted() const { return stopped_; }
    const XlsxBook& book() const { return book_; }

private:
    // Exceptions must not unwind through expat's C frames: keep the first, stop, and rethrow
    // it from feed().
    void capture()
    {
        if (!thrown_) {
            thrown_ = std::current_exception();
        }
        stop();
    }

    const char* strip(const XML_Char* name) const
    {
        if (!prefix_.empty() && std::strncmp(name, prefix_.data(), prefix_.size()) == 0) {
            return name + prefix_.size();
        }
        return name;
    }

    static void XMLCALL start_thunk(void* data, const XML_Char* name, const XML_Char** atts)
    {
        auto* self = static_cast<XmlStream*>(data);
        self->fed_since_callback_ = 0;
        if (self->stopped_) {
            return;
        }
        if (++self->depth_ > self->book_.limits.max_xml_depth) {
            self->fail("is nested too deeply");
            return;
        }
        if (self->depth_ == 1) {
            if (const char* colon = std::strchr(name, ':')) {
                self->prefix_.assign(name, static_cast<std::size_t>(colon - name + 1));
            }
        }
        try {
            static_cast<Derived*>(self)->on_start(self->strip(name), atts);
        } catch (...) {
            self->capture();
        }
    }

    static void XMLCALL end_thunk(void* data, const XML_Char* name)
    {
        auto* self = static_cast<XmlStream*>(data);
        self->fed_since_callback_ = 0;
        --self->depth_;
        if (!self->stopped_) {
            try {
                static_cast<Derived*>(self)->on_end(self->strip(name));
            } catch (...) {
                self->capture();
            }
        }
    }

    static void XMLCALL text_thunk(void* data, const XML_Char* text, int length)
    {
        auto* self = static_cast<XmlStream*>(data);
        self->fed_since_callback_ = 0;
        if (!self->stopped_) {
            try {
                static_cast<Derived*>(self)->on_text(text, static_cast<std::size_t>(length));
            } catch (...) {
                self->capture();
            }
        }
    }

    static void XMLCALL comment_thunk(void* data, const XML_Char*)
    {
        static_cast<XmlStream*>(data)->fed_since_callback_ = 0;
    }

    static void XMLCALL instruction_thunk(void* data, const XML_Char*, const XML_Char*)
    {
        static_cast<XmlStream*>(data)->fed_since_callback_ = 0;
    }

    static void XMLCALL
    doctype_thunk(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<XmlStream*>(data)->fail("has a document type declaration");
    }

    PartStream in_;
    const XlsxBook& book_;
    XML_Parser parser_;
    int depth_ = 0;
    std::uint64_t fed_since_callback_ = 0;
    std::string prefix_; // "x:" when the root element is <x:worksheet>
    bool stopped_ = false;
    bool done_ = false;
    std::string failure_;
    std::exception_ptr thrown_;
};

template <std::size_t N> const XML_Char* attribute(const XML_Char** atts, const char (&name)[N])
{
    for (; atts[0] != nullptr; atts += 2) {
        if (name_is(atts[0], name)) {
            return atts[1];
        }
    }
    return nullptr;
}

// The text one read decodes, shared strings and cell values together (ReadLimits::
// max_text_bytes).
class TextBudget
{
public:
    explicit TextBudget(std::uint64_t max_bytes)
        : max_bytes_(max_bytes)
    {}

    // False once the read has decoded more than the bound.
    bool spend(std::size_t bytes)
    {
        used_ += bytes;
        return used_ <= max_bytes_;
    }

    std::string exceeded() const
    {
        return "decodes more than " + std::to_string(max_bytes_ >> 20) +
               " MiB of text in one read (cells and shared strings together)";
    }

private:
    std::uint64_t max_bytes_;
    std::uint64_t used_ = 0;
};

// The shared-string table, decoded only as far as the highest index asked for so far.
class SharedStrings : public XmlStream<SharedStrings>
{
public:
    SharedStrings(PartStream&& in, const XlsxBook& book, TextBudget& budget)
        : XmlStream(std::move(in), book)
        , budget_(budget)
    {}

    // The text of string `index`: valid until the next call, which may parse further.
    std::string_view at(std::uint64_t index)
    {
        while (index >= ends_.size() && feed()) {
        }
        if (index >= ends_.size()) {
            throw out_of_range(book(), index, ends_.size());
        }
        const auto i = static_cast<std::size_t>(index);
        const std::size_t start = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(start, ends_[i] - start);
    }

    static Error out_of_range(const XlsxBook& book, std::uint64_t index, std::size_t count)
    {
        return workbook_error(book.name, "a cell refers to shared string " + std::to_string(index) +
                                             " but the workbook has " + std::to_string(count));
    }

    void on_start(const char* name, const XML_Char** atts)
    {
        if (name_is(name, "si")) {
            in_item_ = true;
            text_.resize(ends_.empty() ? 0 : ends_.back()); // an unfinished item is dropped
        } else if (name_is(name, "t")) {
            in_text_ = in_item_ && phonetic_depth_ == 0;
        } else if (name_is(name, "rPh")) {
            ++phonetic_depth_;
        } else if (name_is(name, "sst")) {
            // A hint only: a hostile count must not reserve gigabytes.
            if (const XML_Char* count = attribute(atts, "uniqueCount")) {
                ends_.reserve(
                    static_cast<std::size_t>(parse_ascii_uint(count, 1u << 20).value_or(0)));
            }
        }
    }

    void on_end(const char* name)
    {
        if (name_is(name, "t")) {
            in_text_ = false;
        } else if (name_is(name, "rPh")) {
            --phonetic_depth_;
        } else if (name_is(name, "si")) {
            in_item_ = false;
            if (ends_.size() >= book().limits.max_cells) {
                fail("holds more than " + std::to_string(book().limits.max_cells) + " strings");
                return;
            }
            const std::size_t start = ends_.empty() ? 0 : ends_.back();
            if (text_.find("_x", start) != std::string::npos) {
                std::string decoded = decode_escapes(text_.substr(start));
                text_.resize(start);
                text_ += decoded;
            }
            ends_.push_back(text_.size());
        }
    }

    void on_text(const char* text, std::size_t length)
    {
        if (in_text_) {
            if (!budget_.spend(length)) {
                fail(budget_.exceeded());
                return;
            }
            text_.append(text, length);
        }
    }

private:
    TextBudget& budget_;
    // Every string decoded so far, one after another; string i ends at ends_[i]. One buffer
    // instead of a string each: most cells of a list name a shared string.
    std::string text_;
    std::vector<std::size_t> ends_;
    bool in_item_ = false;
    bool in_text_ = false;
    int phonetic_depth_ = 0;
};

// "B12" -> column 1, row 12. None unless letters then digits within the sheet's bounds.
struct CellRef
{
    std::size_t column; // from 0
    std::size_t row;    // from 1
};

std::optional<CellRef> parse_cell_ref(std::string_view ref)
{
    std::size_t i = 0;
    std::size_t column = 0;
    while (i < ref.size() && i < 4) {
        char c = ref[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c < 'A' || c > 'Z') {
            break;
        }
        column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
        ++i;
    }
    if (i == 0 || column > max_sheet_columns) {
        return std::nullopt;
    }
    const auto row = parse_ascii_uint(ref.substr(i), max_sheet_rows);
    if (!row || *row == 0) {
        return std::nullopt;
    }
    return CellRef{column - 1, static_cast<std::size_t>(*row)};
}

// "2024-06-03T14:30:00" (t="d" cells): the date and, optionally, the time.
std::optional<DateTime> parse_iso_date_time(std::string_view text)
{
    auto number = [&](std::size_t pos, std::size_t digits) -> int {
        if (pos + digits > text.size()) {
            return -1;
        }
        const auto value = parse_ascii_uint(text.substr(pos, digits), 9999);
        return value ? static_cast<int>(*value) : -1;
    };
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    DateTime out{number(0, 4), number(5, 2), number(8, 2), 0, 0, 0};
    if (!is_valid_date(out.year, out.month, out.day)) {
        return std::nullopt;
    }
    if (text.size() >= 16 && text[10] == 'T' && text[13] == ':') {
        out.hour = number(11, 2);
        out.minute = number(14, 2);
        out.second = text.size() >= 19 && text[16] == ':' ? number(17, 2) : 0;
        if (out.hour < 0 || out.hour > 23 || out.minute < 0 || out.minute > 59 || out.second < 0 ||
            out.second > 59) {
            return std::nullopt;
        }
    }
    return out;
}

class SheetReader : public XmlStream<SheetReader>
{
public:
    SheetReader(PartStream&& in,
                const XlsxBook& book,
                zip_t* archive,
                std::size_t max_rows,
                RowCollector& out)
        : XmlStream(std::move(in), book)
        , archive_(archive)
        , max_rows_(max_rows)
        , out_(out)
        , budget_(book.limits.max_text_bytes)
    {}

    void on_start(const char* name, const XML_Char** atts)
    {
        if (!in_sheet_data_) {
            in_sheet_data_ = name_is(name, "sheetData");
            if (name_is(name, "dimension")) {
                check_dimension(attribute(atts, "ref"));
            }
            return;
        }
        if (in_cell_) {
            if (name_is(name, "v")) {
                in_value_ = true;
                text_.clear();
            } else if (name_is(name, "is")) {
                in_inline_ = true;
                text_.clear();
            } else if (name_is(name, "t")) {
                in_text_ = in_inline_ && phonetic_depth_ == 0;
            } else if (name_is(name, "rPh")) {
                ++phonetic_depth_;
            }
        } else if (name_is(name, "c")) {
            start_cell(atts);
        } else if (name_is(name, "row")) {
            start_row(atts);
        }
    }

    void on_end(const char* name)
    {
        if (!in_sheet_data_) {
            return;
        }
        if (in_cell_) {
            if (name_is(name, "v")) {
                in_value_ = false;
                has_value_ = true;
            } else if (name_is(name, "t")) {
                in_text_ = false;
            } else if (name_is(name, "rPh")) {
                --phonetic_depth_;
            } else if (name_is(name, "is")) {
                in_inline_ = false;
                has_inline_ = true;
            } else if (name_is(name, "c")) {
                end_cell();
            }
        } else if (name_is(name, "sheetData")) {
            stop(); // nothing after the cells matters
        }
    }

    void on_text(const char* text, std::size_t length)
    {
        if (in_value_ || in_text_) {
            if (!budget_.spend(length)) {
                fail(budget_.exceeded());
                return;
            }
            text_.append(text, length);
        }
    }

private:
    // <dimension ref="A1:L1048576"/>: the writer's statement of the used range. A read that would
    // hold more cells than the bound is refused before any row is parsed, instead of after
    // seconds of parsing; a sheet without the record is still bounded cell by cell.
    void check_dimension(const XML_Char* ref)
    {
        if (ref == nullptr) {
            return;
        }
        const std::string_view text(ref);
        const std::size_t colon = text.find(':');
        const auto last =
            parse_cell_ref(colon == std::string_view::npos ? text : text.substr(colon + 1));
        if (!last) {
            return; // a statement we cannot read states nothing
        }
        const std::uint64_t rows = std::min<std::uint64_t>(last->row, max_rows_);
        const std::uint64_t columns = last->column + 1;
        if (rows * columns > book().limits.max_cells) {
            fail("declares " + std::to_string(last->row) + " rows by " + std::to_string(columns) +
                 " columns, more than the " + std::to_string(book().limits.max_cells) +
                 " cells a list may have");
        }
    }

    void start_row(const XML_Char** atts)
    {
        if (const XML_Char* r = attribute(atts, "r")) {
            const auto number = parse_ascii_uint(r, max_sheet_rows);
            if (!number || *number == 0) {
                fail("has a row number out of range (\"" + std::string(r) + "\")");
                return;
            }
            row_ = static_cast<std::size_t>(*number);
        } else {
            if (row_ >= max_sheet_rows) {
                fail("has more rows than a sheet can hold");
                return;
            }
            ++row_;
        }
        next_column_ = 0;
        if (row_ > max_rows_) {
            stop(); // rows come in order: the rows asked for are all read
        }
    }

    // What a cell's t attribute says its <v> or <is> holds.
    enum class CellType
    {
        number,        // n, or no t at all
        shared_string, // s: an index into the shared strings
        formula_text,  // str: a formula's text result
        inline_string, // inlineStr: the text in <is>
        boolean,       // b
        error,         // e: an error such as #N/A
        date,          // d: an ISO 8601 date
    };

    static CellType cell_type(const char* t)
    {
        return name_is(t, "s")           ? CellType::shared_string
               : name_is(t, "str")       ? CellType::formula_text
               : name_is(t, "inlineStr") ? CellType::inline_string
               : name_is(t, "b")         ? CellType::boolean
               : name_is(t, "e")         ? CellType::error
               : name_is(t, "d")         ? CellType::date
                                         : CellType::number;
    }

    void start_cell(const XML_Char** atts)
    {
        in_cell_ = true;
        has_value_ = false;
        has_inline_ = false;
        text_.clear();
        type_ = CellType::number;
        style_ = 0;
        cell_row_ = row_ == 0 ? 1 : row_;
        column_ = next_column_;
        for (const XML_Char** a = atts; a[0] != nullptr; a += 2) {
            const char* key = a[0];
            const char* value = a[1];
            if (key[0] == '\0' || key[1] != '\0') {
                continue; // only the one-letter attributes r, t and s matter
            }
            if (key[0] == 'r') {
                const auto ref = parse_cell_ref(value);
                if (!ref) {
                    fail("has a cell reference out of range (\"" + std::string(value) + "\")");
                    return;
                }
                column_ = ref->column;
                cell_row_ = ref->row;
                row_ = ref->row; // a following <row> without r continues from here
            } else if (key[0] == 't') {
                type_ = cell_type(value);
            } else if (key[0] == 's') {
                style_ = parse_ascii_uint(value, 1u << 30).value_or(0);
            }
        }
        if (column_ >= max_sheet_columns) {
            fail("has more columns than a sheet can hold");
            return;
        }
        next_column_ = column_ + 1;
    }

    void end_cell()
    {
        in_cell_ = false;
        in_value_ = false;
        in_text_ = false;
        in_inline_ = false;
        phonetic_depth_ = 0;
        if (cell_row_ > max_rows_) {
            return;
        }
        out_.put(cell_row_ - 1, column_, decode_cell());
    }

    std::string cell_name() const
    {
        std::string letters;
        for (std::size_t c = column_ + 1; c > 0; c = (c - 1) / 26) {
            letters.push_back(static_cast<char>('A' + (c - 1) % 26));
        }
        std::reverse(letters.begin(), letters.end());
        return letters + std::to_string(cell_row_);
    }

    CellValue text_value(std::string text) const
    {
        if (text.empty()) {
            return Missing{}; // an empty text counts as an empty cell
        }
        return CellValue(std::move(text));
    }

    CellValue decode_cell()
    {
        switch (type_) {
        case CellType::shared_string: {
            if (!has_value_) {
                return Missing{};
            }
            const auto index = parse_ascii_uint(text_, UINT64_MAX >> 1);
            if (!index) {
                throw workbook_error(book().name, "cell " + cell_name() +
                                                      " has a bad shared string index (\"" + text_ +
                                                      "\")");
            }
            SharedStrings* strings = shared_strings();
            if (strings == nullptr) {
                throw SharedStrings::out_of_range(book(), *index, 0);
            }
            const std::string_view text = strings->at(*index);
            if (!budget_.spend(text.size())) {
                throw workbook_error(book().name, "the part " + book().shared_strings_part + " " +
                                                      budget_.exceeded());
            }
            return text.empty() ? CellValue(Missing{}) : CellValue(std::string(text));
        }
        case CellType::inline_string:
            return has_inline_ || has_value_ ? text_value(decode_escapes(std::move(text_)))
                                             : CellValue(Missing{});
        case CellType::formula_text:
        case CellType::error: // kept as its text
            return has_value_ ? text_value(std::move(text_)) : CellValue(Missing{});
        case CellType::boolean:
            if (!has_value_ || text_.empty()) {
                return Missing{};
            }
            return CellValue(text_ == "1" || text_ == "true");
        case CellType::date: {
            if (!has_value_ || text_.empty()) {
                return Missing{};
            }
            if (const auto date = parse_iso_date_time(text_)) {
                return *date;
            }
            return CellValue(std::move(text_));
        }
        case CellType::number:
            break;
        }
        // A number; a formula without a stored result has no <v> and is an empty cell.
        if (!has_value_ || text_.empty()) {
            return Missing{};
        }
        std::optional<CellValue> number = parse_number_text(text_);
        if (!number) {
            throw workbook_error(book().name, "cell " + cell_name() + " holds \"" + text_ +
                                                  "\" where a number belongs");
        }
        if (style_ < book().date_styles.size() && book().date_styles[style_]) {
            const double serial = std::holds_alternative<std::int64_t>(*number)
                                      ? static_cast<double>(std::get<std::int64_t>(*number))
                                      : std::get<double>(*number);
            if (const auto date = serial_to_date_time(serial, book().date_1904)) {
                return *date;
            }
        }
        return std::move(*number);
    }

    // None when the workbook has no shared-string part.
    SharedStrings* shared_strings()
    {
        if (!shared_strings_) {
            if (book().shared_strings_part.empty() ||
                !find_part(archive_, book().shared_strings_part)) {
                return nullptr;
            }
            shared_strings_.emplace(PartStream(archive_, book(), book().shared_strings_part,
                                               book().limits.max_part_bytes),
                                    book(), budget_);
        }
        return &*shared_strings_;
    }

    zip_t* archive_;
    std::size_t max_rows_;
    RowCollector& out_;
    TextBudget budget_;
    std::optional<SharedStrings> shared_strings_; // opened at the first shared-string cell

    bool in_sheet_data_ = false;
    std::size_t row_ = 0; // current row number, from 1
    std::size_t next_column_ = 0;

    bool in_cell_ = false;
    bool in_value_ = false;
    bool in_inline_ = false;
    bool in_text_ = false;
    bool has_value_ = false;
    bool has_inline_ = false;
    int phonetic_depth_ = 0;
    CellType type_ = CellType::number;
    std::uint64_t style_ = 0;
    std::size_t cell_row_ = 1;
    std::size_t column_ = 0;
    std::string text_;
};

class XlsxFormat : public WorkbookFormat
{
public:
    explicit XlsxFormat(XlsxBook book)
        : book_(std::move(book))
    {}

    const std::vector<std::string>& sheet_names() const override { return book_.sheet_names; }

    std::vector<CellRow> read_sheet(std::size_t sheet, std::size_t max_rows) const override
    {
        const std::string& part = book_.sheet_parts.at(sheet);
        if (part.empty()) {
            throw workbook_error(book_.name,
                                 "the sheet \"" + book_.sheet_names[sheet] + "\" has no content");
        }
        const ZipPtr archive = open_zip(book_);
        RowCollector rows(book_.name, book_.limits.max_cells);
        {
            SheetReader reader(PartStream(archive.get(), book_, part, book_.limits.max_part_bytes),
                               book_, archive.get(), max_rows, rows);
            reader.run();
        }
        return rows.take();
    }

private:
    XlsxBook book_;
};

} // namespace

std::shared_ptr<const WorkbookFormat> open_xlsx(const std::string& name,
                                                std::string bytes,
                                                const ReadLimits& limits)
{
    XlsxBook book;
    book.name = name;
    book.bytes = std::make_shared<const std::string>(std::move(bytes));
    book.limits = limits;
    const ZipPtr archive = open_zip(book);

    std::string workbook_part =
        find_by_type(read_relationships(archive.get(), book, ""), "/officeDocument");
    if (workbook_part.empty()) {
        workbook_part = "xl/workbook.xml";
    }
    if (!find_part(archive.get(), workbook_part)) {
        throw workbook_error(name,
                             "it is a zip archive but not a workbook (no " + workbook_part + ")");
    }
    pugi::xml_document doc;
    parse_small_part(doc, read_small_part(archive.get(), book, workbook_part), book, workbook_part);
    const auto rels = read_relationships(archive.get(), book, workbook_part);

    const pugi::xml_node workbook = child_named(doc, "workbook");
    book.date_1904 = xml_true(child_named(workbook, "workbookPr").attribute("date1904").value());
    for (pugi::xml_node sheet : child_named(workbook, "sheets").children()) {
        if (local_name(sheet.name()) != "sheet") {
            continue;
        }
        std::string id;
        for (pugi::xml_attribute a : sheet.attributes()) {
            const std::string_view attribute = a.name();
            if (attribute != "id" && local_name(a.name()) == "id") { // r:id, whatever the prefix
                id = a.value();
            }
        }
        const auto rel = rels.find(id);
        book.sheet_names.push_back(sheet.attribute("name").value());
        book.sheet_parts.push_back(rel != rels.end() ? rel->second.target : std::string());
    }
    if (book.sheet_names.empty()) {
        throw workbook_error(name, "the workbook has no sheets");
    }
    book.shared_strings_part = find_by_type(rels, "/sharedStrings");
    read_styles(archive.get(), book, find_by_type(rels, "/styles"));
    return std::make_shared<XlsxFormat>(std::move(book));
}

} // namespace platewise::workbook
