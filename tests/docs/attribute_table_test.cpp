// The driver's page lists the attribute catalog as the module has it:
// the table between its two markers is the one rendered here from the
// catalog, row for row.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/prefix_file.h"
#include "contract/driver_attributes.h"

namespace {

constexpr char kPage[] = "C:\\vy-rt\\docs\\driver.md";
constexpr char kBegin[] = "<!-- attribute catalog: rendered from contract/include/contract/driver_attributes.h -->\n";
constexpr char kEnd[] = "<!-- end of the attribute catalog -->\n";

std::string Joined(const std::string& text, const char* more) { return text.empty() ? more : text + ", " + more; }

std::string Owners(const DriverAttribute& attribute) {
    std::string owners;
    if (attribute.owners & SK_ATTRIBUTE_OF_PORT) owners = Joined(owners, "port");
    if (attribute.owners & SK_ATTRIBUTE_OF_BOARD) owners = Joined(owners, "board");
    return owners;
}

std::string Asked(const DriverAttribute& attribute) {
    std::string asked;
    if (attribute.asked & SK_ASKED_OF_EVERY_PORT) asked = Joined(asked, "every port at detection");
    if (attribute.asked & SK_ASKED_OF_BOARD_PORTS) asked = Joined(asked, "every board port at detection");
    if (attribute.asked & SK_ASKED_OF_EACH_BOARD) asked = Joined(asked, "the first port of each board");
    if (attribute.asked & SK_ASKED_BY_IMPORT) asked = Joined(asked, "the settings import");
    return asked;
}

std::string Unanswered(const DriverAttribute& attribute) {
    if (attribute.answerRequired) return "none: the operation fails";
    if (attribute.kind == SK_ATTRIBUTE_TEXT)
        return *attribute.unansweredText == '\0' ? "empty" : "`" + std::string(attribute.unansweredText) + "`";
    if (attribute.unansweredNumber == SK_ATTRIBUTE_NOT_REPORTED) return "`0xFFFFFFFF`";
    return std::to_string(attribute.unansweredNumber);
}

std::string RenderedCatalog() {
    std::string table = "| attribute | kind | of a | read | when not answered | a host sets it |\n"
                        "|---|---|---|---|---|---|\n";
    for (const DriverAttribute* attribute : kDriverAttributes) {
        table += "| `" + std::string(attribute->name) + "` | " +
                 (attribute->kind == SK_ATTRIBUTE_NUMBER ? "U32" : "text") + " | " + Owners(*attribute) + " | " +
                 Asked(*attribute) + " | " + Unanswered(*attribute) + " | " + (attribute->hostSets ? "yes" : "") +
                 " |\n";
    }
    return table;
}

TEST(AttributeCatalogPage, ListsTheCatalogAsTheHeaderHasIt) {
    std::ifstream page(PrefixFile(kPage), std::ios::binary);
    ASSERT_TRUE(page) << kPage << " cannot be read";
    std::stringstream text;
    text << page.rdbuf();
    const std::string content = text.str();
    const std::size_t begin = content.find(kBegin);
    const std::size_t end = content.find(kEnd);
    ASSERT_NE(begin, std::string::npos) << "docs/driver.md lacks the line " << kBegin;
    ASSERT_NE(end, std::string::npos) << "docs/driver.md lacks the line " << kEnd;
    const std::size_t first = begin + sizeof kBegin - 1;
    ASSERT_LE(first, end) << "docs/driver.md has the catalog's end marker before its start";
    EXPECT_EQ(content.substr(first, end - first), RenderedCatalog())
        << "docs/driver.md's attribute table differs from the catalog: it should read as the second text";
}

}  // namespace
