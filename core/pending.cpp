// Operations whose subsystems have not landed yet. Each block is removed when
// its subsystem defines the operation.
#include "core/app.h"

namespace dravna {

static std::unexpected<Error> notYet() { return fail("эта операция пока не поддерживается"); }

// discovery
std::pair<std::string, bool> App::gameDir(const Game&) { return {"", false}; }
Result<std::string> App::ChooseFolder(const std::string&) { return notYet(); }
std::vector<std::string> App::FoundGames() { return {}; }
Result<struct GameState> App::GameState(const std::string&) { return notYet(); }
Result<void> App::SetModsEnabled(const std::string&, bool) { return notYet(); }
Result<void> App::Launch(const std::string&) { return notYet(); }
Result<void> App::OpenFolder(const std::string&) { return notYet(); }
// end discovery

// install
Result<std::vector<std::string>> App::Install(const std::string&, const std::string&) { return notYet(); }
Result<void> App::Uninstall(const std::string&, const std::string&) { return notYet(); }
// end install

// offer
HttpClient partnerClient() { return packageClient(); }
Offer App::YandexOffer() { return {}; }
void App::YandexAnswer(bool, bool, const std::string&) {}
// end offer

}  // namespace dravna
