#pragma once
// The reader for the web service's list answers: one flat record per main element.

#include <string>
#include <string_view>
#include <vector>

#include "service/xml_record.h"

// A record holds each child element's text by name; deeper descendants land in the same
// record.

struct XMLResult {
    // "Values": one record per main element, in document order.
    std::vector<XMLRecord> values;
};

// An event-driven reader over expat. It keeps no tree, ignores attributes and everything
// outside the main elements, and converts no types. It never fails: an unreadable answer
// gives the records finished before the fault (often none).
class XMLParser {
  public:
    // `text` is UTF-8. The result stays in resultData(); a reader about to go away hands
    // it over instead.
    const XMLResult& parseXML(std::string_view text, std::string_view mainElement) &;
    XMLResult parseXML(std::string_view text, std::string_view mainElement) &&;
    const XMLResult& resultData() const { return resultData_; }

  private:
    struct ExpatEvents;

    void parse(std::string_view text, std::string_view mainElement);
    void didStartElement(std::string_view name);
    void didEndElement(std::string_view name);
    void foundCharacters(std::string_view piece);
    void finishField();

    std::string mainElement_;
    bool isStart_ = false;
    XMLRecord currentItems_;
    // Whether a child's own text is being gathered (into currentItems_): from its start tag
    // to the next start or end tag, so text after an end tag never lands anywhere.
    bool isInField_ = false;
    XMLResult resultData_;
};
