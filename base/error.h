#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace dravna {

// One error: a finished Russian sentence for the user, plus the error it wraps
// when a message was built as "... %w" so callers can still look at the cause.
class [[nodiscard]] Error {
public:
    static Error msg(std::string text) { return Error(std::move(text), nullptr); }
    // "prefix" + cause.message(), keeping cause attached.
    static Error wrap(std::string prefix, Error cause);
    // prefix + cause.message() + suffix, keeping cause attached.
    static Error wrap(std::string prefix, Error cause, std::string_view suffix);

    const std::string& message() const { return text_; }
    const Error* cause() const { return cause_.get(); }
    // The innermost error of the chain.
    const Error& root() const { return cause_ ? cause_->root() : *this; }

private:
    Error(std::string text, std::shared_ptr<const Error> cause) : text_(std::move(text)), cause_(std::move(cause)) {}
    std::string text_;
    std::shared_ptr<const Error> cause_;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string text) { return std::unexpected(Error::msg(std::move(text))); }
inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

// A short Russian text for an errno value, with the path when there is one.
Error errnoError(int err, const std::string& path);

// Drops a Result whose failure does not matter here; `why` says why, so every
// such place reads as a decision. A failure then shows elsewhere or never matters.
template <class T>
void ignoreFailure(const Result<T>&, std::string_view why) {
    (void)why;
}

// %q of the messages: the text in double quotes, backslash, quote and control characters escaped.
std::string quoteText(std::string_view text);

}  // namespace dravna

// Passes a failed Result up from a function that itself returns a Result.
#define DRAVNA_TRY(expr)                                                   \
    do {                                                                   \
        if (auto dravnaTryResult_ = (expr); !dravnaTryResult_)             \
            return std::unexpected(std::move(dravnaTryResult_).error());   \
    } while (0)

#define DRAVNA_CONCAT_(a, b) a##b
#define DRAVNA_CONCAT(a, b) DRAVNA_CONCAT_(a, b)
// Declares `decl` with the value of a Result, or passes its error up from a
// function that itself returns a Result: DRAVNA_TRY_ASSIGN(auto g, game(id));
#define DRAVNA_TRY_ASSIGN(decl, ...) DRAVNA_TRY_ASSIGN_(DRAVNA_CONCAT(dravnaTryValue_, __LINE__), decl, __VA_ARGS__)
#define DRAVNA_TRY_ASSIGN_(temporary, decl, ...)                         \
    auto temporary = (__VA_ARGS__);                                      \
    if (!temporary) return std::unexpected(std::move(temporary).error()); \
    decl = std::move(*temporary)
