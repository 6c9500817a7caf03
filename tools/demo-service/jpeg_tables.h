#pragma once
// The Huffman tables of a JPEG picture. Many cameras send abbreviated pictures without
// them, relying on the standard tables every decoder knows.

#include <string>
#include <string_view>

namespace demo {

// `jpeg` without its DHT segments (those before the scan data); anything else unchanged. For a
// picture encoded with the standard tables, the result decodes to the same image.
std::string withoutHuffmanTables(std::string_view jpeg);

// Whether a DHT segment comes before the first scan.
bool hasHuffmanTables(std::string_view jpeg);

}  // namespace demo
