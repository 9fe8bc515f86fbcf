#include "protocol/elemento_xml.h"

#include <gtest/gtest.h>

namespace protocol {
namespace {

TEST(ElementoXmlTest, TextBetweenTheFirstOpeningAndTheClosingAfterIt) {
  struct Case {
    const char* text;
    const char* tag;
    const char* element;
  } cases[] = {
      {"<a>um</a>", "a", "um"},
      {"<a>um   </a>", "a", "um"},
      {"<a>  um</a>", "a", "  um"},                    // only trailing blanks go
      {"<a>um</a><a>dois</a>", "a", "um"},             // the first occurrence
      {"<b>x</b><a>um</a>", "a  ", "um"},              // the tag without its padding
      {"</a><a>um</a>", "a", "um"},                    // a closing before the opening
      {"<a>um", "a", ""},                              // no closing
      {"um</a>", "a", ""},                             // no opening
      {"<a></a>", "a", ""},
      {"<ab>x</ab><a>y</a>", "a", "y"},
      {"<a x=\"1\">um</a>", "a", ""},                  // no attribute handling
      {"<a>&amp;</a>", "a", "&amp;"},                  // no entity decoding
      {"<sistema><label>merivault</label></sistema>", "label", "merivault"},
  };
  for (const Case& c : cases) EXPECT_EQ(protocol::ElementoXml(c.text, c.tag), c.element) << c.text;
}

}  // namespace
}  // namespace protocol
