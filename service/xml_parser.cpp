#include "service/xml_parser.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <type_traits>

namespace {

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserHandle = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree>;

// Expat takes int lengths, so the text goes in slices of this size.
constexpr std::size_t kSliceBytes = std::size_t{1} << 20;

// Runs the whole text through the parser; stops at the first fatal error.
void feed(XML_Parser parser, std::string_view text) {
    bool isFinal = false;
    while (!isFinal) {
        const std::size_t length = std::min(text.size(), kSliceBytes);
        isFinal = length == text.size();
        if (XML_Parse(parser, text.data(), static_cast<int>(length), isFinal) != XML_STATUS_OK) {
            return;
        }
        text.remove_prefix(length);
    }
}

}  // namespace

struct XMLParser::ExpatEvents {
    static void XMLCALL start(void* reader, const XML_Char* name, const XML_Char** /*attrs*/) {
        static_cast<XMLParser*>(reader)->didStartElement(name);
    }
    static void XMLCALL end(void* reader, const XML_Char* name) {
        static_cast<XMLParser*>(reader)->didEndElement(name);
    }
    static void XMLCALL characters(void* reader, const XML_Char* piece, int length) {
        static_cast<XMLParser*>(reader)->foundCharacters(
            std::string_view(piece, static_cast<std::size_t>(length)));
    }
};

const XMLResult& XMLParser::parseXML(std::string_view text, std::string_view mainElement) & {
    parse(text, mainElement);
    return resultData_;
}

XMLResult XMLParser::parseXML(std::string_view text, std::string_view mainElement) && {
    parse(text, mainElement);
    return std::move(resultData_);
}

void XMLParser::parse(std::string_view text, std::string_view mainElement) {
    mainElement_ = mainElement;
    isStart_ = false;
    currentItems_.clear();
    isInField_ = false;
    resultData_.values.clear();

    // The declared encoding overrides whatever the document claims: the text is UTF-8.
    // No namespace processing, so names arrive as written.
    ParserHandle parser(XML_ParserCreate("UTF-8"));
    if (parser) {
        XML_SetUserData(parser.get(), this);
        XML_SetElementHandler(parser.get(), &ExpatEvents::start, &ExpatEvents::end);
        XML_SetCharacterDataHandler(parser.get(), &ExpatEvents::characters);
        // Answers come from outside: never read an external DTD subset or parameter
        // entity. No external entity handler is set either, so external general entities
        // are skipped, not loaded. Expat's entity amplification limits stay at their
        // defaults.
        XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
        feed(parser.get(), text);
    }
}

void XMLParser::didStartElement(std::string_view name) {
    finishField();
    if (name == mainElement_) {
        isStart_ = true;
        currentItems_.clear();
    } else if (isStart_) {
        isInField_ = true;
        currentItems_.openField(name);
    }
}

void XMLParser::didEndElement(std::string_view name) {
    finishField();
    if (name == mainElement_) {
        isStart_ = false;
        resultData_.values.push_back(std::move(currentItems_));
        // Records of one answer are alike: the next one starts with room for this one.
        currentItems_.clear();
        currentItems_.reserveLike(resultData_.values.back());
    }
}

void XMLParser::foundCharacters(std::string_view piece) {
    // Text with no open child to own it (indentation, a stray line after a start or end
    // tag) is dropped.
    if (isInField_) {
        currentItems_.appendText(piece);
    }
}

// Files the text gathered for the current child: an empty child leaves no entry, and a
// repeated child's last non-empty text wins.
void XMLParser::finishField() {
    if (isInField_)
        currentItems_.closeField();
    isInField_ = false;
}
