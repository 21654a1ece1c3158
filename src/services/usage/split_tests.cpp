/*
 * Creates the install id and draws a side for each split test, storing both in the settings so
 * that later calls find them. The sides of all tests share one text of tokens without separators,
 * in which a capital after other characters starts the next token. A test is therefore looked up
 * first, and a token is appended only when neither of its sides is found.
 */
#include "services/usage/split_tests.h"

#include "base/clock.h"
#include "base/encoding.h"
#include "base/settings.h"
#include "base/system_info.h"

namespace tolvane {
namespace {

constexpr TextSetting kInstallId{"Software", "IID"};
constexpr TextSetting kSplitTests{"Software", "SVar"};

std::string CreateInstallId()
{
    constexpr size_t kLength = 11;
    ByteWriter bytes;
    // The shift drops the low 8 bits, so this part changes every 256 ms.
    bytes.U16Le(uint64_t(GetTimeMilliseconds()) >> 8);
    bytes.U16Be(uint64_t(RandomInt()));
    bytes.U32Be(uint64_t(RandomInt()));
    // Eight bytes encode to 11 characters and one "=" of padding, which the cut removes. Replacing
    // "+" and "/" leaves only letters and digits.
    return ReplaceAll(ReplaceAll(Base64Encode(bytes.Data()).substr(0, kLength), "+", "0"), "/", "0");
}

// "FG5h" when on and "FG5t" when off; a key of another length is followed by "on" or "off".
std::string MakeToken(std::string_view key, bool on)
{
    // Added to the last character, so 'c' becomes 'o'. Last letters from 'a' to 'n' stay
    // lower-case letters, which the splitting into tokens relies on.
    constexpr char kOffShift = 12;
    std::string token(key);
    if (token.size() != 4)
        token += on ? "on" : "off";
    else if (!on)
        token.back() = char(token.back() + kOffShift);
    return token;
}

// A token is a run of capitals and the run of other characters that follows it.
std::string_view FirstToken(std::string_view text)
{
    constexpr std::string_view kCapitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // In "FG5hCFRo" the first character that is no capital is at 2 and the next capital at 4,
    // which gives "FG5h". Without a further capital the rest of the text is the token.
    return text.substr(0, text.find_first_of(kCapitals, text.find_first_not_of(kCapitals)));
}

} // namespace

std::string GetInstallId()
{
    if (!kInstallId.Exists())
        kInstallId.Set(CreateInstallId());
    return kInstallId.Get();
}

bool IsSplitTestOn(std::string_view key)
{
    const std::string text = ReadSplitTestSetting();
    if (const std::optional<bool> on = SplitTestVariantFromText(key, text))
        return *on;
    const bool on = RandomBit();
    kSplitTests.Set(text + MakeToken(key, on));
    return on;
}

std::string ReadSplitTestSetting()
{
    return kSplitTests.Get();
}

void ClearSplitTests()
{
    kSplitTests.Delete();
}

std::optional<bool> SplitTestVariantFromText(std::string_view key, std::string_view text)
{
    // Whole tokens are compared, so a key is not found inside another token. A token of a text
    // that is not empty has at least one character, so the loop ends.
    for (; !text.empty(); text.remove_prefix(FirstToken(text).size())) {
        for (const bool on : {true, false}) {
            if (FirstToken(text) == MakeToken(key, on))
                return on;
        }
    }
    return std::nullopt;
}

} // namespace tolvane
