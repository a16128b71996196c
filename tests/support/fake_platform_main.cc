// The fake platform as a program, for end-to-end runs that cannot host it in-process.
//
//   fake_platform [--script FILE] [--requests FILE] [--api-port N] [--storage-port N] [--no-store]
//                 [--discard-storage-bodies]
//
// --script     a JSON file loaded with FakePlatform::LoadScript (routes, seed items, account)
// --requests   every request is appended to FILE as one JSON line as it arrives
// --discard-storage-bodies  storage request bodies are read and dropped, never held in memory
// Prints one line {"api_url":"http://127.0.0.1:P","storage_url":"http://127.0.0.1:Q"} on
// standard output once both listeners accept connections, then serves until standard input
// reaches its end or the process gets SIGINT or SIGTERM.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <string>

#include "support/fake_platform.h"

namespace {

int Usage(const std::string& why) {
  std::cerr << "fake_platform: " << why
            << "\nusage: fake_platform [--script FILE] [--requests FILE] [--api-port N] [--storage-port N] "
               "[--no-store] [--discard-storage-bodies]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  trovik::testing::FakePlatform::Options options;
  std::string script_path, requests_path;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
      return argv[++i];
    };
    try {
      if (arg == "--script") script_path = value();
      else if (arg == "--requests") requests_path = value();
      else if (arg == "--api-port") options.api_port = std::stoi(value());
      else if (arg == "--storage-port") options.storage_port = std::stoi(value());
      else if (arg == "--no-store") options.store = false;
      else if (arg == "--discard-storage-bodies") options.discard_storage_bodies = true;
      else return Usage("unknown argument " + arg);
    } catch (const std::exception& e) {
      return Usage(e.what());
    }
  }

  // Signals are taken synchronously below, so block them before any thread starts.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    trovik::testing::FakePlatform fake(options);
    if (!script_path.empty()) {
      std::ifstream in(script_path);
      if (!in) return Usage("cannot read " + script_path);
      std::stringstream text;
      text << in.rdbuf();
      fake.LoadScript(trovik::json::Parse(text.str()));
    }
    if (!requests_path.empty()) fake.RecordTo(requests_path);
    trovik::json::Value ready = trovik::json::Value::object();
    ready["api_url"] = fake.api_url();
    ready["storage_url"] = fake.storage_url();
    std::cout << trovik::json::Compact(ready) << std::endl;

    // Serve until stdin closes or a signal arrives: a signalfd-free wait on both.
    std::thread([] {
      char buf[256];
      while (::read(0, buf, sizeof buf) > 0) {
      }
      ::kill(::getpid(), SIGTERM);
    }).detach();
    int sig = 0;
    sigwait(&signals, &sig);
  } catch (const std::exception& e) {
    std::cerr << "fake_platform: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
