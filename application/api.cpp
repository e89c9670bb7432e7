/*
 * The method table maps each name the page may call to a handler built by op, which checks the
 * JSON argument array's length, converts each element to the declared parameter type, calls the
 * App member and encodes its answer as JSON text. A void member answers "null", a Result-like
 * member passes its error through unchanged, and any other value is encoded directly. The table is
 * a function-local static built on first use; invoke scans it for an exact name and operationNames
 * lists its names in table order.
 */
#include "application/api.h"

#include <array>
#include <functional>

namespace dravna {

namespace {

using Args = json::Value;
using Handler = std::function<Result<std::string>(App&, const Args&, std::string_view name)>;

// Converts the arguments to the parameter types exactly: a text must be a
// JSON string, a boolean a JSON boolean, and the count must match.
template <class T>
bool convert(const Args& v, T& out) {
    // Each branch accepts only its exact JSON type, so a number never becomes a text and "true" as
    // a string never becomes a boolean.
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.isBoolean()) return false;
        out = v.boolean;
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        if (!v.isArray()) return false;
        // Items are appended, so out must start empty; the first non-string item refuses the whole
        // call.
        for (const auto& item : v.items) {
            if (!item.isString()) return false;
            out.push_back(item.text);
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.isString()) return false;
        out = v.text;
    } else {
        // A list of records: a JSON array, read by the records' own rules.
        if (!v.isArray()) return false;
        // Records are read with an empty path prefix, and success alone is reported.
        return json::read(v, out, "").has_value();
    }
    return true;
}

template <class R>
Result<std::string> encodeResult(R&& r) {
    // An error is forwarded as it is, and a Result<void> with a value answers "null".
    if (!r) return std::unexpected(std::forward<R>(r).error());
    if constexpr (std::is_void_v<typename std::remove_cvref_t<R>::value_type>)
        return std::string("null");
    else
        return encodeJson(*r);
}

// Wraps a member operation: the table entry converts its arguments, calls it
// and encodes what it answers, whatever the operation's own return type.
template <class... P, class F>
Handler op(F f) {
    return [f](App& app, const Args& args, std::string_view name) -> Result<std::string> {
        const auto refuse = [&] { return fail("неверные аргументы вызова " + std::string(name)); };
        // Example: Config declared with two texts but called with ["g"] is refused here, before
        // any conversion runs.
        if (!args.isArray() || args.items.size() != sizeof...(P)) return refuse();
        // The tuple holds decayed types, so const std::string& parameters become owned strings
        // that the call then borrows.
        std::tuple<std::remove_cvref_t<P>...> values;
        bool ok = true;
        size_t i = 0;
        // The comma fold runs left to right, so i follows the parameter order, and the && stops
        // converting after the first failure.
        std::apply([&](auto&... v) { ((ok = ok && convert(args.items[i++], v)), ...); }, values);
        if (!ok) return refuse();
        using Out = decltype(std::apply([&](auto&... v) { return std::invoke(f, app, v...); }, values));
        if constexpr (std::is_void_v<Out>) {
            std::apply([&](auto&... v) { std::invoke(f, app, v...); }, values);
            return std::string("null");
        } else if constexpr (requires(Out o) { o.has_value(); o.error(); }) {
            return encodeResult(std::apply([&](auto&... v) { return std::invoke(f, app, v...); }, values));
        } else {
            return encodeJson(std::apply([&](auto&... v) { return std::invoke(f, app, v...); }, values));
        }
    };
}

struct Entry {
    std::string_view name;
    Handler handler;
};

// One line per operation; the page may call nothing else.
const std::vector<Entry>& table() {
    using S = const std::string&;
    using Paths = const std::vector<std::string>&;
    // The static is initialised once, and that initialisation is thread-safe, so concurrent first
    // calls share one table.
    static const std::vector<Entry> entries{
        {"ApplyProfileConfigs", op<S, S, Paths>(&App::ApplyProfileConfigs)},
        {"ChooseFolder", op<S>(&App::ChooseFolder)},
        {"ChooseProfileFile", op<bool>(&App::ChooseProfileFile)},
        {"Config", op<S, S>(&App::Config)},
        {"Configs", op<S>(&App::Configs)},
        {"ExportProfile", op<S>(&App::ExportProfile)},
        {"FoundGames", op<>(&App::FoundGames)},
        {"GameReport", op<S>(&App::GameReport)},
        {"GameState", op<S>(&App::GameState)},
        {"Games", op<>(&App::Games)},
        {"ImportProfile", op<S, S>(&App::ImportProfile)},
        {"Info", op<>(&App::Info)},
        {"Install", op<S, S>(&App::Install)},
        {"Launch", op<S>(&App::Launch)},
        {"Minimise", op<>(&App::Minimise)},
        {"Mods", op<S>(&App::Mods)},
        {"OpenFolder", op<S>(&App::OpenFolder)},
        {"OpenURL", op<S>(&App::OpenURL)},
        {"Quit", op<>(&App::Quit)},
        {"SaveProfile", op<S, S>(&App::SaveProfile)},
        {"SetConfig", op<S, S, const std::vector<ConfigChange>&, S>(&App::SetConfig)},
        {"SetModsEnabled", op<S, bool>(&App::SetModsEnabled)},
        {"SetPackageEnabled", op<S, S, bool>(&App::SetPackageEnabled)},
        {"ToggleMaximise", op<>(&App::ToggleMaximise)},
        {"Uninstall", op<S, S>(&App::Uninstall)},
        {"Unused", op<S>(&App::Unused)},
        {"Updates", op<S>(&App::Updates)},
        {"YandexAnswer", op<bool, bool, S>(&App::YandexAnswer)},
        {"YandexOffer", op<>(&App::YandexOffer)},
    };
    return entries;
}

}  // namespace

Result<std::string> invoke(App& app, std::string_view method, const json::Value& args) {
    for (const auto& e : table()) {
        if (e.name != method) continue;
        return e.handler(app, args, method);
    }
    // A name matches only exactly and case-sensitively; anything else fails here without touching
    // the arguments.
    return fail("неизвестная операция " + std::string(method));
}

std::vector<std::string_view> operationNames() {
    std::vector<std::string_view> names;
    for (const auto& e : table()) names.push_back(e.name);
    return names;
}

}  // namespace dravna
