#pragma once
// The reader for the web service's list answers: one flat record per main element.

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Child element name -> its text. Deeper descendants land in the same record.
using XMLRecord = std::map<std::string, std::string>;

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
    // The child whose own text is being gathered: open from its start tag to the next start
    // or end tag, so text after an end tag never lands anywhere. The name and text buffers
    // keep their capacity from field to field.
    bool isInField_ = false;
    std::string currentElement_;
    std::string currentText_;
    XMLResult resultData_;
};
