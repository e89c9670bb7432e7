/*
 * Builds the user-facing Russian error texts. Wrapping joins a prefix, the cause's message and an
 * optional suffix while keeping the cause reachable. errno values become short sentences with the
 * path in front, and quoteText escapes a text for use inside messages.
 */
#include "base/error.h"

#include <cerrno>
#include <cstdio>

namespace dravna {

Error Error::wrap(std::string prefix, Error cause) {
    std::string text = std::move(prefix) + cause.message();
    // The cause moves into a shared const copy, so copies of the wrapper share one chain.
    return Error(std::move(text), std::make_shared<const Error>(std::move(cause)));
}

Error Error::wrap(std::string prefix, Error cause, std::string_view suffix) {
    std::string text = std::move(prefix) + cause.message();
    text += suffix;
    return Error(std::move(text), std::make_shared<const Error>(std::move(cause)));
}

// An unlisted code such as 1000 yields the generic text with that number in parentheses.
static std::string errnoText(int err) {
    switch (err) {
    case ENOENT: return "файл или папка не существует";
    case ENOTDIR: return "часть пути не является папкой";
    case EISDIR: return "это папка, а не файл";
    case EACCES:
    case EPERM: return "нет доступа";
    case ENOSPC: return "на диске нет места";
#ifdef EDQUOT
    case EDQUOT: return "превышена квота диска";
#endif
    case EBUSY:
    case ETXTBSY: return "файл занят другой программой";
    case EROFS: return "диск доступен только для чтения";
    case EEXIST: return "файл уже существует";
    case ENAMETOOLONG: return "слишком длинный путь";
    case ENOTEMPTY: return "папка не пуста";
    case EMFILE:
    case ENFILE: return "открыто слишком много файлов";
    case EIO: return "ошибка ввода-вывода";
    case EINVAL: return "недопустимое имя файла";
    default: break;
    }
    return "ошибка файловой системы (код " + std::to_string(err) + ")";
}

Error errnoError(int err, const std::string& path) {
    // With an empty path the text stands alone, without the path and colon in front.
    if (path.empty()) return Error::msg(errnoText(err));
    return Error::msg(path + ": " + errnoText(err));
}

std::string quoteText(std::string_view text) {
    std::string out = "\"";
    // Bytes are read as unsigned, so UTF-8 bytes above 0x7f pass through unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case '\a': out += "\\a"; continue;
        case '\b': out += "\\b"; continue;
        case '\f': out += "\\f"; continue;
        case '\v': out += "\\v"; continue;
        default: break;
        }
        // Remaining control bytes and DEL become a backslash, x and two lowercase hex digits; byte
        // 1, for example, becomes \x01.
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
            continue;
        }
        out += static_cast<char>(c);
    }
    out += '"';
    return out;
}

}  // namespace dravna
