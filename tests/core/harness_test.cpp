/*
 * Checks that the harness process keeps serving after requests whose fields have the wrong JSON
 * type. Six requests go in as lines, each answer comes back as one output line, and the run must
 * end with status 0. Each bad request gets an error carrying its own id, and the final well-formed
 * Info call still gets a result.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace dravna {
namespace {

// dravna-call answers a malformed request with an error and serves the next.
TEST(Harness, RequestsWithFieldsOfTheWrongTypeAreAnsweredNotFatal) {
    test::TempDir dir;
    // Each string is one request line. XDG_DATA_HOME points into the temporary folder, so the Info
    // call reads no real state and reports an empty lastGame.
    auto run = test::runHarness(
        {
            R"({"id":1,"call":5})",
            R"({"id":2,"shell":["folder"]})",
            R"({"id":3,"shell":"folder","answer":7})",
            R"({"id":4,"shell":"folder-error","message":null})",
            R"({"id":"five","call":"Info","args":{}})",
            R"({"id":6,"call":"Info"})",
        },
        {{"XDG_DATA_HOME", dir / "data"}});
    // Status 0 shows that none of the malformed lines ended the process.
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = run.lines;
    // Sorting makes the check independent of the order answers are written in. The text id "five"
    // sorts first because the quote after "id": (0x22) is below any digit.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"id":"five","error":"неверные аргументы вызова Info"})",
                         R"({"id":1,"error":"неверный запрос: поле call должно быть текстом"})",
                         R"({"id":2,"error":"неверный запрос: поле shell должно быть текстом"})",
                         R"({"id":3,"error":"неверный запрос: поле answer должно быть текстом"})",
                         R"({"id":4,"error":"неверный запрос: поле message должно быть текстом"})",
                         R"({"id":6,"result":{"version":"0.1.0","lastGame":""}})",
                     }));
}

}  // namespace
}  // namespace dravna
