/*
 * Checks how an error becomes text: the quoting of strings, the rendering of code and message, and
 * the source the message is taken from. An error can be built from a bare code, from the
 * last-error value, or from an HRESULT together with error information set beforehand. For that
 * last kind the order matters, because building the error takes the pending information away. A
 * fake information object lets the tests choose its texts and hide one of its interfaces.
 */
#include "ocr/recognition_error.h"

#include "winrt/error_info.h"
#include "winrt/event.h"

#include <gtest/gtest.h>

namespace {

using namespace winrt;
using scribolt::ocr::debug_form;
using scribolt::ocr::debug_quote;
using scribolt::ocr::RecognitionError;

TEST(DebugQuote, EscapesLikeTheDebugRendering) {
    const struct {
        const char* name;
        // A std::string can hold a zero byte. The control character case passes its length, 4,
        // because construction from the bare literal would stop at the leading zero.
        std::string text;
        std::string quoted;
    } cases[] = {
        {"plain", "Access is denied.", "\"Access is denied.\""},
        {"empty", "", "\"\""},
        {"double quote", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {"single quote stays", "it's", "\"it's\""},
        {"backslash", "C:\\dir", "\"C:\\\\dir\""},
        {"tab, carriage return, line feed", "a\tb\r\nc", "\"a\\tb\\r\\nc\""},
        {"other control characters", std::string("\0\x01\x1b\x7f", 4),
         "\"\\u{0}\\u{1}\\u{1b}\\u{7f}\""},
        {"second control block", "x\xC2\x85y", "\"x\\u{85}y\""},
        {"printable non-ASCII stays", "\xC2\xA0日本\xF0\x9F\x98\x80",
         "\"\xC2\xA0日本\xF0\x9F\x98\x80\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(debug_quote(c.text), c.quoted);
    }
}

// The code is padded to eight digits, so zero prints as 0x00000000. A code without a system text
// still renders, with an empty message.
TEST(DebugForm, CodeInUpperCaseHexAndTheSystemText) {
    const struct {
        RecognitionError error;
        std::string form;
    } cases[] = {
        {RecognitionError::from_code(hresult(0x80070002)),
         "Error { code: HRESULT(0x80070002), message: \"The system cannot find the file "
         "specified.\" }"},
        {RecognitionError::empty(),
         "Error { code: HRESULT(0x00000000), message: \"The operation completed successfully.\" }"},
        {RecognitionError::from_code(WINCODEC_ERR_COMPONENTNOTFOUND),
         "Error { code: HRESULT(0x88982F50), message: \"The component cannot be found.\" }"},
        {RecognitionError::from_code(hresult(0x8FFF00AB)),
         "Error { code: HRESULT(0x8FFF00AB), message: \"\" }"},
        // The facility bit sends the look-up to the native status table, which has no text.
        {RecognitionError::from_code(hresult(0xD0000034)),
         "Error { code: HRESULT(0xD0000034), message: \"\" }"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(debug_form(c.error), c.form);
    }
}

TEST(DebugForm, LastErrorValueBecomesAWin32CodeOrTheEmptyMarker) {
    // The value 8 is placed in the low bits of 0x80070000, which gives 0x80070008.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(RecognitionError::from_last_error().code(), hresult(0x80070008));
    EXPECT_FALSE(RecognitionError::from_last_error().info());
    SetLastError(0);
    EXPECT_EQ(RecognitionError::from_last_error().code(), 0);
}

// Error information whose texts a test chooses; it may leave out the restricted interface.
class ChosenInfo final : public Implements<IErrorInfo, IRestrictedErrorInfo> {
public:
    ChosenInfo(std::u16string description, std::u16string restricted, bool has_restricted)
        : description_(std::move(description)), restricted_(std::move(restricted)),
          has_restricted_(has_restricted) {}

    // The class lists IRestrictedErrorInfo, so the base would hand it out. This override refuses
    // it when a case wants an object without it, and nulls the output as COM requires on failure.
    HRESULT QueryInterface(const GUID& riid, void** object) noexcept override {
        if (riid == IRestrictedErrorInfo::iid && !has_restricted_) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return Implements::QueryInterface(riid, object);
    }
    // The length is passed explicitly, so the text is copied unit by unit, even an unpaired
    // surrogate. The caller owns the returned string.
    HRESULT GetDescription(BSTR* out) noexcept override {
        *out =
            SysAllocStringLen(description_.data(), static_cast<std::uint32_t>(description_.size()));
        return S_OK;
    }
    // The ordinary description is fixed, so a test can tell it from the one GetDescription
    // returns. An empty restricted text is returned as a null BSTR, which the reader has to accept
    // as empty.
    HRESULT GetErrorDetails(BSTR* description, HRESULT* error, BSTR* restricted,
                            BSTR* sid) noexcept override {
        *description = SysAllocStringLen(u"details description", 19);
        *error = E_FAIL;
        *restricted = restricted_.empty()
                          ? nullptr
                          : SysAllocStringLen(restricted_.data(),
                                              static_cast<std::uint32_t>(restricted_.size()));
        *sid = nullptr;
        return S_OK;
    }

private:
    std::u16string description_, restricted_;
    bool has_restricted_;
};

// The restricted description comes first, then the ordinary one from the same details;
// GetDescription serves when the restricted interface is absent. Trailing whitespace is cut, so
// "Own text.\r\n" becomes "Own text.". Text that is not valid UTF-16 gives way to the system text
// for the code, but text that is blank after trimming stays empty.
TEST(ErrorMessage, ComesFromTheErrorInformationWhenThereIsAny) {
    const struct {
        const char* name;
        std::u16string description;
        std::u16string restricted;
        bool has_restricted;
        std::string message;
    } cases[] = {
        {"restricted description wins", u"own", u"The file is locked.", true,
         "The file is locked."},
        {"empty restricted description", u"own", u"", true, "details description"},
        {"no restricted interface", u"Own text.\r\n", u"", false, "Own text."},
        {"trailing whitespace of every kind", u"", u"Text \t\n\v\f\r", true, "Text"},
        {"inner line breaks stay", u"", u"one\r\ntwo\n", true, "one\r\ntwo"},
        {"unpaired surrogate falls back to the table", u"", u"bad \xD800", true,
         "Access is denied."},
        {"only whitespace gives an empty message", u"   ", u"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporaries end with this statement, so the object lives on through the reference
        // that SetErrorInfo takes. Error information belongs to the thread, so the error below
        // must be built on this same one.
        SetErrorInfo(0, make_object<ChosenInfo>(c.description, c.restricted, c.has_restricted)
                            .try_as<IErrorInfo>()
                            .get());
        auto error = RecognitionError::from_hresult(E_ACCESSDENIED);
        ASSERT_TRUE(error.info());
        EXPECT_EQ(error.message(), c.message);
    }
}

TEST(ErrorMessage, TakingTheErrorInformationLeavesNoneForTheNextError) {
    // Only the error information it leaves matters here, not the code it returns.
    (void)report_error(E_INVALIDARG, u"first");
    EXPECT_EQ(RecognitionError::from_hresult(E_INVALIDARG).message(), "first");
    // Had the line above left the information in place, this unrelated error would also read
    // "first".
    auto next = RecognitionError::from_hresult(hresult(0x80070002));
    EXPECT_FALSE(next.info());
    EXPECT_EQ(next.message(), "The system cannot find the file specified.");
}

} // namespace
