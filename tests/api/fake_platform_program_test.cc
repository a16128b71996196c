// The fake platform as a standalone program: started with a script, it announces its URLs,
// answers scripted and stored routes, records requests as JSON lines and ends with its input.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "api/client.h"
#include "api/collections.h"
#include "api/upload.h"
#include "support/fake_platform.h"
#include "support/run_trovik.h"

namespace trovik::api {
namespace {

// Runs the fake as a child process; the script gives the account, one seeded collection and a
// route whose replies are served in order, first a 500 and then the JSON.
TEST(FakePlatformProgram, ServesAScriptAndRecordsRequests) {
  testing::TempDir dir;
  const std::string script = dir.WriteFile("script.json", R"({
    "account": {"id": 5, "name": "Scripted", "settings": {"default_content_language": "nl"}},
    "seed": {"/api/public/collections": [{"name": "Seeded"}]},
    "routes": [{"method": "GET", "path": "/api/public/collections/*/appears_in",
                "replies": [{"status": 500, "body": "boom"}, {"json": {"screens": []}}]}]
  })");
  const std::string requests = dir.path() + "/requests.jsonl";

  // to_child feeds the program's input, whose end stops it; from_child carries its first output
  // line, the ready announcement.
  int to_child[2], from_child[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(from_child), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // In the child: the pipes become stdin and stdout, unused ends are closed, and 127 is the exit
  // status if exec fails.
  if (pid == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    close(to_child[1]);
    close(from_child[0]);
    const std::string program = std::string(TROVIK_BUILD_DIR) + "/tests/fake_platform";
    execl(program.c_str(), program.c_str(), "--script", script.c_str(), "--requests", requests.c_str(), nullptr);
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  // Reads the ready line byte by byte up to the newline; the pipe is then closed, so later output
  // is not read.
  std::string line;
  char c;
  while (read(from_child[0], &c, 1) == 1 && c != '\n') line += c;
  close(from_child[0]);
  json::Value ready = json::Parse(line);
  ASSERT_TRUE(ready.contains("storage_url"));

  Client client = NewClient(ready["api_url"].get<std::string>(), "k");
  // The language comes from the scripted account; the account request is the first recorded target
  // below.
  EXPECT_EQ(client.DefaultContentLanguage(), "nl");
  ListResult list = ListCollections(client, {});
  ASSERT_TRUE(list.items);
  ASSERT_EQ(list.items->size(), 1u);
  EXPECT_EQ((*list.items)[0]["name"], "Seeded");
  // The scripted route answers the first call with 500 and the second with the JSON.
  EXPECT_THROW(CollectionAppearsIn(client, "1"), APIError);
  EXPECT_EQ(json::Compact(CollectionAppearsIn(client, "1")), R"({"screens":[]})");

  close(to_child[1]);  // end of input ends the program
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The requests file has one JSON object per line; their targets are compared in order.
  std::ifstream in(requests);
  std::vector<std::string> targets;
  for (std::string l; std::getline(in, l);) targets.push_back(json::Parse(l)["target"].get<std::string>());
  EXPECT_EQ(targets, (std::vector<std::string>{"/api/public/account", "/api/public/collections",
                                               "/api/public/collections/1/appears_in",
                                               "/api/public/collections/1/appears_in"}));
}

TEST(FakePlatformProgram, CanDropStorageBodies) {
  // What the upload memory benchmark relies on: the upload still completes, and the fake keeps
  // nothing of the body.
  testing::FakePlatform fake({.discard_storage_bodies = true});
  testing::TempDir dir;
  const std::string file = dir.WriteFile("big.bin", std::string(300000, 'x'));
  json::Value uploaded = UploadFile(NewClient(fake.api_url(), "k"), file);
  EXPECT_TRUE(UploadedFileID(uploaded).has_value());
  const std::vector<testing::RecordedRequest> stored = fake.Requests(testing::kStorage);
  ASSERT_EQ(stored.size(), 1u);
  // No body is kept, while Content-Length shows the sent body was larger than the 300000-byte
  // file.
  EXPECT_EQ(stored[0].body, "");
  EXPECT_GT(std::stoll(stored[0].Header("Content-Length").value_or("0")), 300000);
}

}  // namespace
}  // namespace trovik::api
