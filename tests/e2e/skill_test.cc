// setup claude, skill export and skill cat, run as the built program with a scratch HOME and
// working directory and no account configured (none of them may need one).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_trovik.h"

namespace trovik::testing {
namespace {
namespace skill_cases {

// The whole file is read in binary mode through its stream buffer. A file that cannot be opened
// gives an empty string rather than an error, so a comparison against it fails as a mismatch.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// stat follows symbolic links, so a link whose target is gone counts as absent here.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so the result compares directly with 0644 or 0755. A failed stat is recorded as a failure
// naming the path, and the zeroed struct then gives 0.
int Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return static_cast<int>(st.st_mode & 07777);
}

// The expected text is the document in the source tree's src/skills/docs folder. The commands must
// write or print it byte for byte.
std::string Source(const std::string& doc) {
  return ReadBytes(std::string(TROVIK_SOURCE_DIR) + "/src/skills/docs/" + doc);
}

// Printed after the "Exported skill to <path>" line on every successful export. Its leading
// newline leaves a blank line between the two.
constexpr const char* kExportText =
    "\nTo install in Claude Desktop:\n"
    "  1. Open Claude Desktop\n"
    "  2. Go to Settings → Customise → Skills\n"
    "  3. Click \"Add Skill\" and select trovik-skill.zip\n"
    "  4. Restart Claude Desktop to activate\n"
    "\n"
    "The zip is timeless — upload it once. New CLI releases pick up updated docs automatically "
    "via `trovik skill cat`.\n";

// Each test gets fresh home and working directories. Run gives the child only HOME in its
// environment map, so no account is configured.
class SkillCommands : public ::testing::Test {
 protected:
  // The modes asked for are those of a usual umask; the child inherits this one.
  SkillCommands() : saved_umask_(::umask(022)) {}
  // The test process's own umask is put back, so later tests see what they started with.
  ~SkillCommands() override { ::umask(saved_umask_); }

  // HOME points at one scratch folder and the working directory at the other. Files written by
  // setup therefore land under home, and export files land under work.
  RunResult Run(std::vector<std::string> args) {
    return RunTrovik({.args = std::move(args), .env = {{"HOME", home.path()}}, .cwd = work.path()});
  }
  // This is declared before home and work, so umask(022) takes effect before either TempDir is
  // constructed.
  mode_t saved_umask_;
  TempDir home, work;
};

// The second run goes into the same HOME. It must succeed with identical output and content, so an
// existing skill file or folder is not treated as an error.
TEST_F(SkillCommands, SetupClaudeWritesTheSkillFileAgainAndAgain) {
  const std::string dir = home.path() + "/.claude/skills/trovik";
  const std::string file = dir + "/SKILL.md";
  const std::string want_out = "Installed " + file +
                               "\n\nClaude Code will auto-load this skill the next time you "
                               "mention TROVIK.\n";
  for (int run = 0; run < 2; ++run) {
    RunResult r = Run({"setup", "claude"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, want_out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadBytes(file), Source("SKILL.md"));
    // With umask 022 the file is expected at 0644, and each folder the command creates at 0755.
    EXPECT_EQ(Mode(file), 0644);
    EXPECT_EQ(Mode(dir), 0755);
    EXPECT_EQ(Mode(home.path() + "/.claude"), 0755);
  }
}

TEST_F(SkillCommands, SetupClaudeOverwritesAnOldFile) {
  // The whole content is compared afterwards, so no bytes of the old file may survive past the end
  // of the new one.
  const std::string file = home.WriteFile(".claude/skills/trovik/SKILL.md", "an older, longer text\n");
  RunResult r = Run({"setup", "claude"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(file), Source("SKILL.md"));
}

TEST_F(SkillCommands, SetupClaudeFailures) {
  // No .env is given, so HOME is not defined for the child. The command fails on resolving it
  // before touching any file.
  RunResult no_home = RunTrovik({.args = {"setup", "claude"}, .cwd = work.path()});
  EXPECT_EQ(no_home.status, 1);
  EXPECT_EQ(no_home.out, "");
  EXPECT_EQ(no_home.err, "Error: resolving home directory: $HOME is not defined\n");

  // A file where the .claude folder belongs.
  home.WriteFile(".claude", "");
  RunResult blocked = Run({"setup", "claude"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.out, "");
  EXPECT_EQ(blocked.err, "Error: creating " + home.path() + "/.claude/skills/trovik: mkdir " +
                             home.path() + "/.claude: not a directory\n");

  // The folder made, the file not replaceable (a folder in its place): the folder stays, with
  // nothing new in it, and nothing is printed.
  TempDir other;
  // Writing SKILL.md/x makes SKILL.md a directory. The final rename onto it then fails with "is a
  // directory".
  other.WriteFile(".claude/skills/trovik/SKILL.md/x", "");
  RunResult unwritable =
      RunTrovik({.args = {"setup", "claude"}, .env = {{"HOME", other.path()}}, .cwd = work.path()});
  const std::string file = other.path() + "/.claude/skills/trovik/SKILL.md";
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.out, "");
  // The temporary name is SKILL.md.tmp- followed by a suffix that differs per run, so only the
  // start and end of the message are checked.
  EXPECT_TRUE(unwritable.err.starts_with("Error: writing " + file + ": rename " + file + ".tmp-"))
      << unwritable.err;
  EXPECT_TRUE(unwritable.err.ends_with(" " + file + ": is a directory\n")) << unwritable.err;
  // The folder holds exactly one entry, the SKILL.md directory. The temporary file was therefore
  // removed after the failed rename.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.path() + "/.claude/skills/trovik"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SkillCommands, ExportWritesTheSameArchiveEveryTime) {
  const std::string file = work.path() + "/trovik-skill.zip";
  RunResult first = Run({"skill", "export"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "Exported skill to " + file + "\n" + kExportText);
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(Mode(file), 0644);
  const std::string bytes = ReadBytes(file);
  // This guarantees the file is long enough for the substr below and is more than an empty
  // archive.
  ASSERT_GT(bytes.size(), 100u);
  // The first four bytes must be a zip local file header signature.
  EXPECT_EQ(bytes.substr(0, 4), "PK\x03\x04");

  RunResult second = Run({"skill", "export"});
  EXPECT_EQ(second.status, 0);
  // A second export must be byte-identical to the first, so nothing that varies between runs may
  // end up in the archive.
  EXPECT_EQ(ReadBytes(file), bytes);

  TempDir elsewhere;
  // The trailing slash must not be doubled in the printed path.
  RunResult to_dir = Run({"skill", "export", "--dir", elsewhere.path() + "/"});
  EXPECT_EQ(to_dir.status, 0) << to_dir.err;
  EXPECT_EQ(to_dir.out, "Exported skill to " + elsewhere.path() + "/trovik-skill.zip\n" +
                            kExportText);
  EXPECT_EQ(ReadBytes(elsewhere.path() + "/trovik-skill.zip"), bytes);

  RunResult relative = Run({"skill", "export", "--dir", "."});
  EXPECT_EQ(relative.status, 0) << relative.err;
  // The directory is joined as given: "." yields the bare file name rather than a path resolved
  // against the working directory.
  EXPECT_EQ(relative.out, std::string("Exported skill to trovik-skill.zip\n") + kExportText);
}

TEST_F(SkillCommands, ExportToAMissingDirectoryCreatesNothing) {
  const std::string dir = work.path() + "/missing";
  RunResult r = Run({"skill", "export", "--dir", dir});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: writing " + dir + "/trovik-skill.zip: open " + dir +
                       "/trovik-skill.zip: no such file or directory\n");
  // --dir is not created when missing. The open fails with "no such file or directory", and
  // nothing is written there or in the working directory.
  EXPECT_FALSE(Exists(dir));
  EXPECT_FALSE(Exists(work.path() + "/trovik-skill.zip"));
}

// Whatever already has the name of a file these commands write is replaced, never written
// through: a link's target stays as it was (or absent), and a FIFO is not opened (which would
// wait for a reader).
TEST_F(SkillCommands, WrittenFilesReplaceALinkOrAFIFOOfTheirName) {
  TempDir reference;
  // A normal export into its own folder supplies the expected archive bytes for the replacement
  // cases.
  ASSERT_EQ(Run({"skill", "export", "--dir", reference.path()}).status, 0);
  struct Writer {
    std::vector<std::string> args;
    std::string file;  // below the folder that is both HOME and the working directory
    std::string bytes;
    std::string out_before, out_after;  // the output around the file's path
  };
  // One writer per command, each pairing the file it writes with its expected bytes and the text
  // printed around the path.
  const Writer writers[] = {
      {{"skill", "export"},
       "trovik-skill.zip",
       ReadBytes(reference.path() + "/trovik-skill.zip"),
       "Exported skill to ",
       std::string("\n") + kExportText},
      {{"setup", "claude"},
       ".claude/skills/trovik/SKILL.md",
       Source("SKILL.md"),
       "Installed ",
       "\n\nClaude Code will auto-load this skill the next time you mention TROVIK.\n"},
  };

  // The three kinds are a link to an existing file, a link whose target does not exist, and a
  // FIFO.
  enum Kind { kLink, kDanglingLink, kFIFO };
  for (const Writer& w : writers) {
    for (const Kind kind : {kLink, kDanglingLink, kFIFO}) {
      // The trace shows the kind as its number: 0 for a link, 1 for a dangling link, 2 for a FIFO.
      SCOPED_TRACE(w.args[0] + " " + std::to_string(kind));
      // The link target lives in a separate folder, so a write through the link would show up
      // outside the command's folder.
      TempDir dir, outside;
      const std::string file = dir.path() + "/" + w.file;
      const std::string folder = std::filesystem::path(file).parent_path().string();
      std::filesystem::create_directories(folder);
      const std::string target = outside.path() + "/precious";
      if (kind == kLink) outside.WriteFile("precious", "keep me");
      if (kind == kFIFO) {
        ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
      } else {
        ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
      }
      // The timeout ends the run if the command opened the FIFO and blocked waiting for a reader,
      // instead of hanging the suite.
      const RunResult r = RunTrovik({.args = w.args,
                                     .env = {{"HOME", dir.path()}},
                                     .cwd = dir.path(),
                                     .timeout_seconds = 20});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, w.out_before + file + w.out_after);
      EXPECT_EQ(r.err, "");
      struct stat st {};
      // lstat does not follow links, so a symlink still in place fails the regular-file check
      // below.
      ASSERT_EQ(::lstat(file.c_str(), &st), 0);
      ASSERT_TRUE(S_ISREG(st.st_mode));  // else reading it could wait on a FIFO
      EXPECT_EQ(st.st_mode & 07777, 0644u);
      EXPECT_TRUE(ReadBytes(file) == w.bytes);
      if (kind == kLink) {
        EXPECT_EQ(ReadBytes(target), "keep me");
      } else {
        // A dangling link's target must still not exist; writing through the link would have
        // created it.
        EXPECT_FALSE(Exists(target));
      }
      // Exactly one entry remains, the written file, so no temporary file was left beside it.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                              std::filesystem::directory_iterator()),
                1);
    }
  }
}

TEST_F(SkillCommands, CatPrintsTheGuidesUnchanged) {
  // "reference" maps to trovik-reference.md and "workflows" to trovik-workflows.md.
  for (const std::string name : {"reference", "workflows"}) {
    RunResult r = Run({"skill", "cat", name});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Source("trovik-" + name + ".md")) << name;
    EXPECT_EQ(r.err, "");
  }
  // Machine-mode flags change nothing: the guide is not a value for the printer.
  RunResult json = Run({"skill", "cat", "workflows", "--json"});
  EXPECT_EQ(json.out, Source("trovik-workflows.md"));
}

TEST_F(SkillCommands, CatRefusals) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Names are matched case-sensitively, and SKILL.md is not among the printable guides. Wrong
  // argument counts exit 2, while an unknown name exits 1.
  const Case cases[] = {
      {{"skill", "cat", "Reference"},
       1,
       "Error: unknown skill content \"Reference\"; valid names: reference, workflows\n"},
      {{"skill", "cat", "SKILL"},
       1,
       "Error: unknown skill content \"SKILL\"; valid names: reference, workflows\n"},
      {{"skill", "cat", "reference", "--json"}, 0, ""},
      {{"skill", "cat"}, 2, "Error: accepts 1 arg(s), received 0\n"},
      {{"skill", "cat", "reference", "workflows"}, 2, "Error: accepts 1 arg(s), received 2\n"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    // The last argument labels the failing case.
    EXPECT_EQ(r.status, c.status) << c.args.back();
    EXPECT_EQ(r.err, c.err) << c.args.back();
    // Only failing cases require empty standard output; the --json success case prints the guide.
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
    }
  }
  // With --json, the failure is a JSON line like every other command's.
  RunResult json = Run({"skill", "cat", "nope", "--json"});
  EXPECT_EQ(json.status, 1);
  // The message is the same as in plain mode but sits under "error", with its inner quotes
  // escaped.
  EXPECT_EQ(json.err, "{\"error\":\"unknown skill content \\\"nope\\\"; valid names: reference, "
                      "workflows\"}\n");
}

TEST_F(SkillCommands, CatCompletesTheNames) {
  // With an empty word after cat, both guide names are offered, followed by the directive line.
  RunResult r = Run({"__complete", "skill", "cat", ""});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "reference\nworkflows\n:4\n");
  RunResult second = Run({"__complete", "skill", "cat", "reference", ""});
  // Once the one name is given, no candidates follow, only the same directive line.
  EXPECT_EQ(second.out, ":4\n");
}

}  // namespace skill_cases
}  // namespace
}  // namespace trovik::testing
