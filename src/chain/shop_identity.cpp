/*
 * Reads, checks and writes the small text file that ties a folder to its shop. Reading takes the
 * shop= and key= lines and passes the name through the same check that is used for a name given by
 * the user, so a file with an unusable name or no key is refused as a whole.
 */
#include "chain/shop_identity.h"

#include <vector>

#include "base/translation.h"
#include "store/cp437_text.h"
#include "store/text_files.h"

namespace merlanto {

namespace {

constexpr std::size_t longestIdentityFile = 4096;
constexpr std::size_t longestShopName = 60;

std::size_t charactersIn(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        // Bytes of the form 10xxxxxx continue a character and are not counted: "Año" is 4 bytes
        // and 3 characters.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

bool holdsControl(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        // U+0080 to U+009F, the C1 controls.
        if (byte == 0xC2 && i + 1 < utf8.size() &&
            static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string shopNameProblem(std::string_view name) {
    if (name.empty()) return tr("the shop's name is empty");
    // Must come before the checks below, which read the bytes as well-formed UTF-8.
    if (!isUtf8(name)) return tr("the shop's name is not UTF-8 text");
    if (holdsControl(name)) return tr("the shop's name holds a control character");
    if (name.front() == ' ' || name.back() == ' ') {
        return tr("the shop's name begins or ends with a blank");
    }
    if (charactersIn(name) > longestShopName) {
        return filled(tr("the shop's name is longer than {1} characters"),
                      {std::to_string(longestShopName)});
    }
    return {};
}

std::optional<ShopIdentity> readShopIdentity() {
    std::optional<InputFile> input = InputFile::openIfPresent(std::string(SHOP_IDENTITY_FILE));
    if (!input) return std::nullopt;
    std::string text;
    std::vector<char> block(1024);
    for (;;) {
        const std::size_t count = input->read(block.data(), block.size());
        if (count == 0) break;
        text.append(block.data(), count);
        // Checked after each block, so a huge file is given up after at most 1024 bytes beyond the
        // limit.
        if (text.size() > longestIdentityFile) {
            throw ShopIdentityProblem(
                filled(tr("{1} is too long to be this folder's shop file"), {SHOP_IDENTITY_FILE}));
        }
    }
    ShopIdentity identity;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A last line without a line break ends the loop. Lines with neither prefix are skipped,
        // and of two shop= lines the later one counts.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.starts_with("shop=")) identity.name = std::string(line.substr(5));
        if (line.starts_with("key=")) identity.key = std::string(line.substr(4));
    }
    if (!shopNameProblem(identity.name).empty() || identity.key.empty()) {
        throw ShopIdentityProblem(
            filled(tr("{1} does not name a shop and its key (shop=NAME and key=KEY lines)"),
                   {SHOP_IDENTITY_FILE}));
    }
    return identity;
}

void writeShopIdentity(const ShopIdentity& identity) {
    // The file takes its place only at commit().
    OutputFile file{std::string(SHOP_IDENTITY_FILE)};
    file.write("# The shop this folder publishes to the chain's database (merlanto publish).\n");
    file.write("shop=" + identity.name + "\n");
    file.write("key=" + identity.key + "\n");
    file.commit();
}

}  // namespace merlanto
