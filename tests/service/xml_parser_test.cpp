/*
 * Exercises XMLParser::parseXML, which turns each occurrence of a named main element into an
 * XMLRecord mapping its descendants' names to their texts, together with XMLRecord's map-like
 * access. A parameterised suite feeds one answer per case and compares the returned records; other
 * tests check that the parser keeps only its latest result and reads an answer that reaches it in
 * many slices. Across the cases, text pieces are joined, indentation and empty elements leave no
 * entry, and attributes and elements outside the main one are ignored. A parse that stops on an
 * error keeps the records already closed.
 */
#include "service/xml_parser.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// name labels the case in test output; expected holds one record per main element, in document
// order.
struct ReadCase {
    const char* name;
    std::string text;
    const char* mainElement;
    std::vector<XMLRecord> expected;
};

// Lets gtest print a failing case by its name instead of dumping the whole struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class XMLParserReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(XMLParserReadTest, ReadsRecords) {
    const ReadCase& c = GetParam();
    XMLParser reader;
    // A fresh parser per case, so no result carries over between cases.
    EXPECT_EQ(reader.parseXML(c.text, c.mainElement).values, c.expected);
}

// Each entity a1 to a9 repeats the one before ten times, so &a9; would grow to 10^9 copies of
// "lol"; the case expects the parse to stop there, keeping the first device and dropping the
// second.
const std::string kBillionLaughs =
    "<!DOCTYPE r [<!ENTITY a0 \"lol\">"
    "<!ENTITY a1 \"&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;\">"
    "<!ENTITY a2 \"&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;\">"
    "<!ENTITY a3 \"&a2;&a2;&a2;&a2;&a2;&a2;&a2;&a2;&a2;&a2;\">"
    "<!ENTITY a4 \"&a3;&a3;&a3;&a3;&a3;&a3;&a3;&a3;&a3;&a3;\">"
    "<!ENTITY a5 \"&a4;&a4;&a4;&a4;&a4;&a4;&a4;&a4;&a4;&a4;\">"
    "<!ENTITY a6 \"&a5;&a5;&a5;&a5;&a5;&a5;&a5;&a5;&a5;&a5;\">"
    "<!ENTITY a7 \"&a6;&a6;&a6;&a6;&a6;&a6;&a6;&a6;&a6;&a6;\">"
    "<!ENTITY a8 \"&a7;&a7;&a7;&a7;&a7;&a7;&a7;&a7;&a7;&a7;\">"
    "<!ENTITY a9 \"&a8;&a8;&a8;&a8;&a8;&a8;&a8;&a8;&a8;&a8;\">]>"
    "<r><device><id>1</id></device><device><t>&a9;</t></device></r>";

// Rules shown by the cases: a repeated child keeps its last text; nested children are flattened
// into the one record, with a mixed-content element keeping only its text before its first child;
// stray text directly inside the main element is dropped; invalid UTF-8 or malformed markup ends
// the parse but keeps finished records. The lambda names each generated test after ReadCase::name.
INSTANTIATE_TEST_SUITE_P(
    Answers, XMLParserReadTest,
    testing::Values(
        ReadCase{"TwoDevices",
                 "<root><device><id>1</id><title>Van</title></device>"
                 "<device><id>2</id><title>Car</title></device></root>",
                 "device",
                 {{{"id", "1"}, {"title", "Van"}}, {{"id", "2"}, {"title", "Car"}}}},
        ReadCase{"RepeatedChildLastWins",
                 "<r><device><id>1</id><id>2</id></device></r>",
                 "device",
                 {{{"id", "2"}}}},
        ReadCase{"EntityAndCDataPiecesJoined",
                 "<r><device><t>Tom &amp; Jerry</t><c>a<![CDATA[<b>]]>c&#233;</c></device></r>",
                 "device",
                 {{{"t", "Tom & Jerry"}, {"c", "a<b>c\xC3\xA9"}}}},
        ReadCase{"InternalEntityExpanded",
                 "<!DOCTYPE r [<!ENTITY who \"Tom\">]>"
                 "<r><device><t>&who; &amp; Jerry</t></device></r>",
                 "device",
                 {{{"t", "Tom & Jerry"}}}},
        ReadCase{"PrettyPrintedIndentationIgnored",
                 "<?xml version=\"1.0\"?>\n<response>\n  <status>success</status>\n"
                 "  <device>\n    <id>7</id>\n    <title>Van</title>\n  </device>\n"
                 "  <device>\n    <id>8</id>\n  </device>\n</response>\n",
                 "device",
                 {{{"id", "7"}, {"title", "Van"}}, {{"id", "8"}}}},
        ReadCase{"EmptyChildAbsent",
                 "<r><device><id>1</id><title></title><gps/><id/></device></r>",
                 "device",
                 {{{"id", "1"}}}},
        ReadCase{"NestedChildrenFlattened",
                 "<r><device><pos><lat>1.5</lat><lng>2.5</lng></pos>"
                 "<box>x<in>y</in>z</box></device></r>",
                 "device",
                 {{{"lat", "1.5"}, {"lng", "2.5"}, {"box", "x"}, {"in", "y"}}}},
        ReadCase{"ElementsOutsideMainIgnored",
                 "<response><status>success</status><device><id>1</id></device>"
                 "<count>1</count></response>",
                 "device",
                 {{{"id", "1"}}}},
        ReadCase{"StrayTextBeforeFirstChildDropped",
                 "<r><device>stray<id>1</id></device><device>stray<id>2</id></device></r>",
                 "device",
                 {{{"id", "1"}}, {{"id", "2"}}}},
        ReadCase{"AttributesIgnored",
                 "<r><device id=\"9\" title=\"x\"><id kind=\"a\">1</id></device></r>",
                 "device",
                 {{{"id", "1"}}}},
        ReadCase{"NonAsciiRead",
                 "<r><device><title>Caf\xC3\xA9</title></device></r>",
                 "device",
                 {{{"title", "Caf\xC3\xA9"}}}},
        ReadCase{"DeclaredEncodingOverruledByUtf8",
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                 "<r><device><title>Caf\xC3\xA9</title></device></r>",
                 "device",
                 {{{"title", "Caf\xC3\xA9"}}}},
        ReadCase{"ExternalEntityNotLoaded",
                 "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>"
                 "<r><device><id>1</id><secret>&xxe;</secret></device></r>",
                 "device",
                 {{{"id", "1"}}}},
        ReadCase{"ExternalDtdNotLoaded",
                 "<!DOCTYPE r SYSTEM \"file:///etc/passwd\">"
                 "<r><device><id>1</id></device></r>",
                 "device",
                 {{{"id", "1"}}}},
        ReadCase{"EntityBlowUpStopsParse", kBillionLaughs, "device", {{{"id", "1"}}}},
        ReadCase{"LeadingGarbageMalformed", "OK<r><device><id>1</id></device></r>", "device", {}},
        ReadCase{"MalformedKeepsFinishedRecords",
                 "<r><device><id>1</id></device><device><id>2</id></oops></device></r>",
                 "device",
                 {{{"id", "1"}}}},
        ReadCase{"InvalidUtf8IsFatal",
                 "<r><device><id>1</id></device><device><t>\xFF</t></device></r>",
                 "device",
                 {{{"id", "1"}}}},
        ReadCase{"NoMainElement", "<r><alert><id>1</id></alert></r>", "device", {}},
        ReadCase{"NamesCaseSensitive", "<r><Device><id>1</id></Device></r>", "device", {}},
        ReadCase{"EmptyText", "", "device", {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The second call returns only its own alert record, and resultData gives back that same latest
// result rather than a merge with the earlier video record.
TEST(XMLParserTest, KeepsLastResultAndStartsAfreshEachCall) {
    XMLParser reader;
    reader.parseXML("<r><video><id>1</id></video></r>", "video");
    const XMLResult result = reader.parseXML("<r><alert><kind>x</kind></alert></r>", "alert");

    const std::vector<XMLRecord> expected{{{"kind", "x"}}};
    EXPECT_EQ(result.values, expected);
    EXPECT_EQ(reader.resultData().values, expected);
}

// Long answers reach expat in slices; records cut by a slice boundary must read whole.
TEST(XMLParserTest, ReadsAnswerLongerThanOneSlice) {
    // The record holds a multi-byte character, so a slice boundary that lands inside the record,
    // even inside that character, must not split it.
    const std::string record = "<video><name>clip-\xC3\xA9</name><size>12345</size></video>";
    std::string text = "<r>";
    // Each record is 53 bytes, so the text is 3,180,000 bytes plus the root tags.
    constexpr int kRecords = 60000;  // about 3 MiB
    for (int i = 0; i < kRecords; ++i) {
        text += record;
    }
    text += "</r>";

    const XMLResult result = XMLParser().parseXML(text, "video");

    ASSERT_EQ(result.values.size(), static_cast<std::size_t>(kRecords));
    const XMLRecord expected{{"name", "clip-\xC3\xA9"}, {"size", "12345"}};
    // ASSERT stops at the first mismatch instead of reporting every one of the 60000 records.
    for (const XMLRecord& r : result.values) {
        ASSERT_EQ(r, expected);
    }
}

}  // namespace

namespace {

// set overwrites an existing name; operator[] gives empty text for a missing name without adding
// it, since size stays 3, while at throws std::out_of_range.
TEST(XMLRecordTest, ReadsLikeADictionaryOfTexts) {
    XMLRecord record{{"title", "Van"}, {"lat", "48.1"}};
    record.set("title", "Van & Trailer");
    record.set("note", "");

    EXPECT_EQ(record.at("title"), "Van & Trailer");
    EXPECT_EQ(record["lat"], "48.1");
    EXPECT_EQ(record["missing"], "");
    EXPECT_THROW((void)record.at("missing"), std::out_of_range);
    EXPECT_TRUE(record.contains("note")) << "an empty text set on purpose is kept";
    EXPECT_EQ(record.size(), 3u);
    // Equal whatever the order the fields came in; a different text is not equal.
    EXPECT_EQ(record, (XMLRecord{{"note", ""}, {"lat", "48.1"}, {"title", "Van & Trailer"}}));
    EXPECT_NE(record, (XMLRecord{{"note", ""}, {"lat", "48.2"}, {"title", "Van & Trailer"}}));
    // A record lacking one field is unequal even when every field it does have matches.
    EXPECT_NE(record, (XMLRecord{{"lat", "48.1"}, {"title", "Van & Trailer"}}));
}

}  // namespace
