// The command generator (family.h) on a synthetic two-level family, notes of a book of a shelf,
// in each parent form, run in-process on the real root against the fake platform: use lines
// and argument counts, parent checks and their order, refused IDs, delete wordings, paging,
// reorder bases, the "null" reply, and human and --json output; the create and update made
// from a flag table and rules: their order of checks, when the content language is asked for,
// what create sends of each row, and what follows the write. No real family's own rules stand
// in the way; the families keep the tests of their own rules.
#include "cli/family.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "api/endpoint.h"
#include "api/family.h"
#include "cli/commands.h"
#include "cli/flag_table.h"
#include "cli/root.h"
#include "cli/value_checks.h"
#include "config/env.h"
#include "support/fake_platform.h"

namespace trovik::cli {
namespace {

using cmdline::Command;
using trovik::testing::FakePlatform;
using trovik::testing::Reply;

// ---- The synthetic family's endpoints ----

api::ListResult ListBooks(const api::Client& c, std::string_view shelf, const api::Query& q) {
  // The last argument matches the key of the reply's list; NullListIsEmpty shows a reply of
  // {"notes":null} listing as empty.
  return api::ListItems(c, {"/api/public/shelves/%s/books", {shelf}}, q, "books");
}
json::Value GetBook(const api::Client& c, std::string_view shelf, std::string_view book) {
  return api::GetItem(c, {"/api/public/shelves/%s/books/%s", {shelf, book}}, "book");
}
void DeleteBook(const api::Client& c, std::string_view shelf, std::string_view book,
                const api::Query& q) {
  // DeleteBook passes the query on, which is how --lang reaches the request as ?language=;
  // DeleteNote takes none, so --lang on notes remove is accepted and sends nothing.
  api::DeleteItem(c, {"/api/public/shelves/%s/books/%s", {shelf, book}}, q);
}
void ReorderBooks(const api::Client& c, std::string_view shelf,
                  const std::vector<std::string>& ids) {
  // The last argument is the position given to the first ID: books count from 0 and notes from 1,
  // as ReorderFromZero and ReorderFromOne expect.
  api::Reorder(c, {"/api/public/shelves/%s/books", {shelf}}, ids, "book", 0);
}

api::ListResult ListNotes(const api::Client& c, std::string_view shelf, std::string_view book,
                          const api::Query& q) {
  return api::ListItems(c, {"/api/public/shelves/%s/books/%s/notes", {shelf, book}}, q, "notes");
}
// A reply of a bare null is printed as null rather than refused, per the NullReply cases.
json::Value GetNote(const api::Client& c, std::string_view shelf, std::string_view book,
                    std::string_view note) {
  return api::GetItem(c, {"/api/public/shelves/%s/books/%s/notes/%s", {shelf, book, note}}, "note");
}
void DeleteNote(const api::Client& c, std::string_view shelf, std::string_view book,
                std::string_view note) {
  api::DeleteItem(c, {"/api/public/shelves/%s/books/%s/notes/%s", {shelf, book, note}});
}
json::Value UpdateNote(const api::Client& c, std::string_view shelf, std::string_view book,
                       std::string_view note, const json::Value& body) {
  // Sent as a PATCH to the note's own path, as the update cases record.
  return api::UpdateItem(c, {"/api/public/shelves/%s/books/%s/notes/%s", {shelf, book, note}},
                         body, "note");
}
json::Value CreateNote(const api::Client& c, std::string_view shelf, std::string_view book,
                       const json::Value& body) {
  // The body is POSTed to the list path, as the create cases record.
  return api::CreateItem(c, {"/api/public/shelves/%s/books/%s/notes", {shelf, book}}, body,
                         "note");
}
void ReorderNotes(const api::Client& c, std::string_view shelf, std::string_view book,
                  const std::vector<std::string>& ids) {
  api::Reorder(c, {"/api/public/shelves/%s/books/%s/notes", {shelf, book}}, ids, "note", 1);
}
json::Value NoteAppearsIn(const api::Client& c, std::string_view shelf, std::string_view book,
                          std::string_view note) {
  // The request goes to the note's path plus "/appears_in", per the AppearsIn case.
  return api::AppearsIn(c, {"/api/public/shelves/%s/books/%s/notes/%s", {shelf, book, note}});
}

// Notes without a parent in the path: the parents are list filters.
api::ListResult ListLooseNotes(const api::Client& c, const api::Query& q) {
  // A chosen filter is sent in the query as typed, e.g. --book-id "x 3" becomes book_id=x+3.
  return api::ListItems(c, {"/api/public/notes"}, q, "notes");
}
json::Value GetLooseNote(const api::Client& c, std::string_view note) {
  return api::GetItem(c, {"/api/public/notes/%s", {note}}, "note");
}
void DeleteLooseNote(const api::Client& c, std::string_view note) {
  api::DeleteItem(c, {"/api/public/notes/%s", {note}});
}
json::Value CreateLooseNote(const api::Client& c, const json::Value& body) {
  return api::CreateItem(c, {"/api/public/notes"}, body, "note");
}

// ---- The rows ----

const api::FamilyOps kNoteOps = {
    .list = api::BindIDs(ListNotes),
    .get = api::BindIDs(GetNote),
    .create = api::BindIDs(CreateNote),
    .update = api::BindIDs(UpdateNote),
    .remove = api::BindDelete(DeleteNote),
    .reorder = api::BindIDs(ReorderNotes),
    .appears_in = api::BindIDs(NoteAppearsIn),
};

// The same rows serve every parent form, so the groups built from them differ only in the form.
// Only kFlagsOnItems gets a remove message with {id} and {book-id} filled from the run, and
// names_parents adds the parent IDs to remove's JSON; the other forms print "Removed.".
CommandFamily Notes(std::string group, ParentForm form) {
  return {
      .noun = "note",
      .parent_form = form,
      .parents = {{.name = "shelf-id", .help = "Shelf ID (required)"},
                  {.name = "book-id", .help = "Book ID (required)"}},
      .item = "note-id",
      .ops = kNoteOps,
      .group = {.use = std::move(group), .short_help = "Notes"},
      .list = {.spec = {.short_help = "List notes"},
               .query = ListQuery().Paging(),
               .columns = {"id", "text"}},
      .get = {.short_help = "Get a note"},
      .remove = {.spec = {.use = "remove", .short_help = "Remove a note"},
                 .done = form == ParentForm::kFlagsOnItems
                             ? "Removed note {id} from book {book-id}."
                             : "",
                 .names_parents = form == ParentForm::kFlagsOnItems},
      .reorder = {.spec = {.short_help = "Reorder notes"}},
      .appears_in = {.short_help = "Show every place a note is referenced"},
  };
}

// One parent, so the positional forms take just the shelf; delete_takes_language makes --lang send
// ?language= and print "Removed fr translations from book 3.", and Search gives list its --q flag.
CommandFamily Books() {
  return {
      .noun = "book",
      .parents = {{.name = "shelf-id"}},
      .item = "book-id",
      .ops = {.list = api::BindIDs(ListBooks),
              .get = api::BindIDs(GetBook),
              .remove = api::BindDelete(DeleteBook),
              .reorder = api::BindIDs(ReorderBooks),
              .delete_takes_language = api::DeleteTakesLanguage(DeleteBook)},
      .group = {.use = "books", .short_help = "Books"},
      .list = {.spec = {.short_help = "List books"}, .query = ListQuery().Paging().Search()},
      .get = {.short_help = "Get a book"},
      .remove = {.spec = {.use = "remove", .short_help = "Remove a book"}},
      .reorder = {.spec = {.short_help = "Reorder books"}},
  };
}

// At most one of the two parent flags may be set and neither is required; with no item name the
// use line shows "<id>", and remove's use comes out as "delete" since its spec names none.
CommandFamily LooseNotes() {
  return {
      .noun = "note",
      .parent_form = ParentForm::kExclusiveFlags,
      .parents = {{.name = "shelf-id", .help = "Only notes of this shelf"},
                  {.name = "book-id", .help = "Only notes of this book"}},
      .ops = {.list = [](const api::Client& c, api::IDs,
                         const api::Query& q) { return ListLooseNotes(c, q); },
              .get = api::BindIDs(GetLooseNote),
              .create = api::BindIDs(CreateLooseNote),
              .remove = api::BindDelete(DeleteLooseNote)},
      .group = {.use = "loose-notes", .short_help = "Loose notes"},
      .list = {.spec = {.short_help = "List loose notes"}, .query = ListQuery().Paging()},
      .get = {.short_help = "Get a loose note"},
      .remove = {.spec = {.short_help = "Delete a loose note"}},
  };
}

// The flags of a note's update: a plain text, a translated text and a checked integer. Every
// table joins the program's tables, which the real-tree test expects the real commands to
// declare: these rows are named after flags the real groups have.
constexpr FlagRow kNoteRows[] = {
    {.flag = "name", .help = "Note name"},
    {.flag = "title", .help = "Note title", .form = BodyForm::kTranslated},
    {.flag = "item-number", .help = "Item number", .form = BodyForm::kIntegerText},
};
// The table that the update of EditNotes and the creates of FiledNotes, StrictNotes and
// NewLooseNotes walk to build their bodies.
const FlagTable kNoteFlags({kNoteRows});

// Notes with flag parents and an update made by NewFamilyUpdateCmd: the name "!" is refused
// before the body is built, and a body holding both a name and a number after it.
CommandPtr EditNotes(RunState& run) {
  // Without resolve_language the account is asked for the language only when a translated field
  // comes without --lang: "--title T" alone sends a GET of the account and files the title under
  // "en".
  const CommandFamily notes = Notes("edit-notes", ParentForm::kFlags);
  // The update goes in the writes slot, which puts it between get and remove.
  return NewFamilyGroup(
      run, notes,
      {.writes = Commands(NewFamilyUpdateCmd(
          run, notes, {.short_help = "Update a note"}, kNoteFlags,
          {.nothing = "nothing to update",
           .before =
               [](const Command& c) {
                 // Because of where this runs, "!" is the error even when an invalid --item-number
                 // is given in the same call.
                 if (FlagValues(c).Text("name") == "!") throw Error("--name cannot be \"!\"");
               },
           .finish =
               [](const Command&, json::Value& body) {
                 // The body holds body keys, so the number is found as item_number, not under the
                 // flag name.
                 if (body.contains("name") && body.contains("item_number")) {
                   throw Error("--name and --item-number exclude each other");
                 }
               }}))});
}

// Notes whose writes always file under the content language, asked for before the body.
CommandPtr FiledNotes(RunState& run) {
  // resolve_language asks the account even for a plain --name and even when the call then fails
  // with "nothing to update", as the two ResolvingTheLanguage update cases show.
  const CommandFamily notes = Notes("filed-notes", ParentForm::kFlags);
  return NewFamilyGroup(
      run, notes,
      {.writes = Commands(
           NewFamilyCreateCmd(run, notes, {.short_help = "Add a note"}, kNoteFlags,
                              {.resolve_language = true}),
           NewFamilyUpdateCmd(run, notes, {.short_help = "Update a note"}, kNoteFlags,
                              {.nothing = "nothing to update", .resolve_language = true}))});
}

// What a new note sends of each row (the rows' own behaviour is flag_table_test's): the name and
// the title fall back on each other, the primary language on the content language, the listing
// switch is sent always (its default when not given), the item number when given, and the layer
// as create's own converter makes it, before the given flags.
constexpr FlagRow kNewNoteRows[] = {
    {.flag = "name", .help = "Note name", .create = OnCreate::kAlways, .fallback = "title"},
    {.flag = "title",
     .help = "Note title",
     .form = BodyForm::kTranslated,
     .create = OnCreate::kAlways,
     .fallback = "name"},
    {.flag = "primary-language", .create = OnCreate::kAlways, .fallback = kContentLanguage},
    {.flag = "visible-on-badge-list",
     .kind = RowKind::kBool,
     .def = "true",
     .help = "Listed",
     .create = OnCreate::kAlways},
    {.flag = "item-number", .help = "Item number", .form = BodyForm::kIntegerText},
    {.flag = "map-layer-id",
     .help = "Layer",
     .form = BodyForm::kCustom,
     .convert = IntegerTextOrNullFlag,
     .create_convert = PositiveIntegerFlag,
     .create = OnCreate::kWhenNotEmpty},
};
const FlagTable kNewNoteFlags({kNewNoteRows});

// Notes added from kNewNoteFlags: a name or a title is needed (checked before the language is
// asked for), and a note listed under the name "hidden" is refused once the body is built.
CommandPtr NewNotes(RunState& run) {
  // Positional parents; with no --lang the account is asked and primary_language falls back on its
  // answer, "en" in CreateAsksTheLanguageOnceTheChecksPass.
  const CommandFamily notes = Notes("new-notes", ParentForm::kArgs);
  return NewFamilyGroup(
      run, notes,
      {.writes = Commands(NewFamilyCreateCmd(
          run, notes, {.use = "add", .short_help = "Add a note"}, kNewNoteFlags,
          {.before =
               [](const Command& c) {
                 RequireNameOrTitle(FlagValues(c).Text("name"), FlagValues(c).Text("title"));
               },
           .finish =
               [](const Command&, json::Value& body) {
                 // With "--title hidden" alone the body's name is "hidden" too and
                 // visible_on_badge_list is true by default, so CreateFinishSeesTheBody fails
                 // here.
                 if (body["name"] == "hidden" && body["visible_on_badge_list"] == true) {
                   throw Error("a note named hidden is not listed");
                 }
               }}))});
}

// Notes with flag parents whose create checks everything in its order (the parents, a required
// name, a title that must not be blank, then "!" refused as a name) and prints what follows the
// create: the new ID and the parents it was made under.
CommandPtr StrictNotes(RunState& run) {
  const CommandFamily notes = Notes("strict-notes", ParentForm::kFlags);
  return NewFamilyGroup(
      run, notes,
      {.writes = Commands(NewFamilyCreateCmd(
          run, notes, {.short_help = "Add a note"}, kNoteFlags,
          {.not_empty = {"name"},
           .not_blank = {"title"},
           .before =
               [](const Command& c) {
                 if (FlagValues(c).Text("name") == "!") throw Error("--name cannot be \"!\"");
               },
           .then = [](const Command&, api::IDs parents, const json::Value& body,
                      json::Value created) -> json::Value {
             return {{"id", created["id"]},
                     {"parents", std::vector<std::string>(parents.begin(), parents.end())},
                     {"sent", body.size()}};
           }}))});
}

// Loose notes are made under one of two exclusive parents, declared by the create itself.
CommandPtr NewLooseNotes(RunState& run) {
  // A copy of the loose family under a new group name, so it can sit beside loose-notes in one
  // tree.
  CommandFamily notes = LooseNotes();
  notes.group.use = "new-loose-notes";
  return NewFamilyGroup(
      run, notes,
      {.writes = Commands(NewFamilyCreateCmd(
          run, notes,
          {.short_help = "Add a loose note",
           .build =
               [](Command& self) {
                 // The cases show exactly one of the two must be given, and that this is checked
                 // before not_empty: both parents with no name fails on the parents.
                 MarkHandled(self.Flags().String("shelf-id", nullptr, "", "Shelf"));
                 MarkHandled(self.Flags().String("book-id", nullptr, "", "Book"));
               }},
          kNoteFlags, {.not_empty = {"name"}}))});
}

// An update walked in table order (a bad settings text is reported before a bad item number,
// which sorts first), whose finish adds a key to the GPS block when --name is given, and which
// sends a settings block with the stored keys under it.
constexpr FlagRow kKeptNoteRows[] = {
    {.flag = "settings-json", .help = "Settings", .form = BodyForm::kJSON},
    {.flag = "item-number", .help = "Item number", .form = BodyForm::kIntegerText},
    {.flag = "radius", .kind = RowKind::kInt, .help = "Radius", .key = "gps_settings.radius"},
    {.flag = "name", .help = "Note name"},
};
const FlagTable kKeptNoteFlags({kKeptNoteRows});

// keep_stored_settings reads the note first only when the body holds a block, and the new keys go
// over the stored ones: radius 9 over a stored {radius 1, angle 2} sends {angle 2, radius 9}. An
// update without a block, or with nothing to update, sends no GET.
CommandPtr KeptNotes(RunState& run) {
  // Positional parents, so the cases pass shelf 1, book 5 and note 7 as three arguments.
  const CommandFamily notes = Notes("kept-notes", ParentForm::kArgs);
  return NewFamilyGroup(
      run, notes,
      {.writes = Commands(NewFamilyUpdateCmd(
          run, notes, {.short_help = "Update a note"}, kKeptNoteFlags,
          {.nothing = "nothing to update",
           .order = WalkOrder::kTable,
           .finish =
               [](const Command& c, json::Value& body) {
                 // Changed is true only when --name was given; the key then joins the stored
                 // block, giving {angle 2, named true, radius 1}.
                 if (c.Changed("name")) SetBodyKey(body, "gps_settings.named", true);
               },
           .keep_stored_settings = true}))});
}

// The real root plus the synthetic groups, on string streams, against the fake platform.
class FamilyCLI {
 public:
  // The environment carries a fixed API key and the fake's URL, so the real client sends its
  // requests to the fake.
  explicit FamilyCLI(FakePlatform& fake)
      : run_(out_, err_,
             config::FixedEnv({{"TROVIK_API_KEY", "secret"}, {"TROVIK_API_URL", fake.api_url()}})),
        root_(NewRootCmd(run_)) {
    root_->AddCommand(NewFamilyGroup(run_, Books()));
    // The same Notes rows under three group names, one per parent form, so the cases compare the
    // forms on equal data.
    root_->AddCommand(NewFamilyGroup(run_, Notes("notes", ParentForm::kArgs)));
    root_->AddCommand(NewFamilyGroup(run_, Notes("flag-notes", ParentForm::kFlags)));
    // list and reorder take positional parents here, the commands on one item take them as flags.
    root_->AddCommand(NewFamilyGroup(run_, Notes("section-notes", ParentForm::kFlagsOnItems)));
    root_->AddCommand(NewFamilyGroup(run_, LooseNotes()));
    root_->AddCommand(EditNotes(run_));
    root_->AddCommand(FiledNotes(run_));
    root_->AddCommand(NewNotes(run_));
    root_->AddCommand(StrictNotes(run_));
    root_->AddCommand(NewLooseNotes(run_));
    root_->AddCommand(KeptNotes(run_));
    EnforceSubcommandArgs(*root_);
  }
  // Returns the exit status: the cases expect 0 on success, 1 for errors the commands raise and 2
  // for a wrong number of arguments.
  int Run(const std::vector<std::string>& args) { return RunCommandLine(run_, *root_, args); }
  Command& root() { return *root_; }
  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }

 private:
  // Declared before run_ and root_, which are built from them in declaration order.
  std::ostringstream out_, err_;
  RunState run_;
  std::unique_ptr<Command> root_;
};

// One run of the command line: the exact exit status, standard output and standard error, and
// every request the fake received.
struct Case {
  const char* name;
  std::vector<std::string> args;
  int status = 0;
  std::string out;
  std::string err;
  std::vector<std::string> requests;  // "METHOD target[ body]"; empty: nothing sent
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Seeded collection paths; kNote7 is a whole request line in the form Case.requests uses.
constexpr const char* kBooks = "/api/public/shelves/1/books";
constexpr const char* kNotes = "/api/public/shelves/1/books/3/notes";
constexpr const char* kNote7 = "GET /api/public/shelves/1/books/3/notes/7";
// The message every refused ID gives; "", "." and ".." fail with status 1 before any request is
// sent.
constexpr const char* kBadID = "Error: invalid id \"..\": an id cannot be empty, \".\" or \"..\"\n";

// Order and wording are exact. Positional forms count their arguments, flag forms report the outer
// missing parent first, and an empty flag value counts as missing. ListHumanWithPaging asks page 1
// of size 1 over two seeded notes, so it prints one row and "Showing 1 of 2 (page 1 of 2)".
// RemoveWithEmptyLanguage shows "--lang=" sends no language. ReorderRefusesRepeats fails before
// sending. UpdateNothing fails even with --lang given, since --lang adds no field.
const Case kCases[] = {
    // ---- Positional parents ----
    {.name = "ListHumanWithPaging",
     .args = {"notes", "list", "1", "3", "--page", "1", "--per-page", "1"},
     .out = "ID  TEXT\n7   first\n\nShowing 1 of 2 (page 1 of 2) — pass --page / --per-page to see "
            "more\n",
     .requests = {"GET /api/public/shelves/1/books/3/notes?page=1&per_page=1"}},
    {.name = "ListJSON",
     .args = {"notes", "list", "1", "3", "--json"},
     .out = "{\n  \"data\": [\n    {\n      \"id\": 7,\n      \"position\": 1,\n      \"text\": "
            "\"first\"\n    },\n    {\n      \"id\": 8,\n      \"position\": 2,\n      \"text\": "
            "\"second\"\n    }\n  ],\n  \"meta\": {\n    \"page\": 1,\n    \"pages\": 1,\n    "
            "\"per_page\": 25,\n    \"count\": 2\n  }\n}\n",
     .requests = {"GET /api/public/shelves/1/books/3/notes"}},
    {.name = "ListNeedsBothParents",
     .args = {"notes", "list", "1"},
     .status = 2,
     .err = "Error: accepts 2 arg(s), received 1\n"},
    {.name = "GetHuman",
     .args = {"notes", "get", "1", "3", "7"},
     .out = "id:        7\nposition:  1\ntext:      first\n",
     .requests = {kNote7}},
    {.name = "GetNeedsTheItem",
     .args = {"notes", "get", "1", "3"},
     .status = 2,
     .err = "Error: accepts 3 arg(s), received 2\n"},
    {.name = "ParentDotDotRefused",
     .args = {"notes", "get", "1", "..", "7"},
     .status = 1,
     .err = kBadID},
    {.name = "EmptyItemRefused",
     .args = {"notes", "remove", "1", "3", ""},
     .status = 1,
     .err = "Error: invalid id \"\": an id cannot be empty, \".\" or \"..\"\n"},
    {.name = "DotItemRefusedOnReorder",
     .args = {"notes", "reorder", ".", "3", "7"},
     .status = 1,
     .err = "Error: invalid id \".\": an id cannot be empty, \".\" or \"..\"\n"},
    {.name = "RemoveWithoutLanguage",
     .args = {"notes", "remove", "1", "3", "7", "--lang", "fr"},
     .out = "Removed.\n",
     .requests = {"DELETE /api/public/shelves/1/books/3/notes/7"}},
    {.name = "RemoveJSON",
     .args = {"notes", "remove", "1", "3", "7", "--json"},
     .out =
         "{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"7\"\n  },\n  \"meta\": null\n}\n",
     .requests = {"DELETE /api/public/shelves/1/books/3/notes/7"}},
    {.name = "ReorderFromOne",
     .args = {"notes", "reorder", "1", "3", "8", "7"},
     .out = "Reordered.\n",
     .requests = {"POST /api/public/shelves/1/books/3/notes/update_positions "
                  R"({"positions":[{"id":8,"position":1},{"id":7,"position":2}]})"}},
    {.name = "ReorderJSON",
     .args = {"notes", "reorder", "1", "3", "8", "7", "--json"},
     .out =
         "{\n  \"data\": {\n    \"ids\": [\n      \"8\",\n      \"7\"\n    ],\n    \"reordered\": "
         "true\n  },\n  \"meta\": null\n}\n",
     .requests = {"POST /api/public/shelves/1/books/3/notes/update_positions "
                  R"({"positions":[{"id":8,"position":1},{"id":7,"position":2}]})"}},
    {.name = "ReorderNeedsAnID",
     .args = {"notes", "reorder", "1", "3"},
     .status = 2,
     .err = "Error: requires at least 3 arg(s), only received 2\n"},
    {.name = "ReorderRefusesRepeats",
     .args = {"notes", "reorder", "1", "3", "7", "7"},
     .status = 1,
     .err = "Error: duplicate note id \"7\" in reorder list: each id may appear only once\n"},
    {.name = "AppearsIn",
     .args = {"notes", "appears-in", "1", "3", "7", "--jq", "type"},
     .out = "\"object\"\n",
     .requests = {"GET /api/public/shelves/1/books/3/notes/7/appears_in"}},
    {.name = "ReorderFromZero",
     .args = {"books", "reorder", "1", "4", "3"},
     .out = "Reordered.\n",
     .requests = {"POST /api/public/shelves/1/books/update_positions "
                  R"({"positions":[{"id":4,"position":0},{"id":3,"position":1}]})"}},
    {.name = "RemoveWithLanguage",
     .args = {"books", "remove", "1", "3", "--lang", "fr"},
     .out = "Removed fr translations from book 3.\n",
     .requests = {"DELETE /api/public/shelves/1/books/3?language=fr"}},
    {.name = "RemoveWithLanguageJSON",
     .args = {"books", "remove", "1", "3", "--lang", "fr", "--json"},
     .out = "{\n  \"data\": {\n    \"deleted\": true,\n    \"id\": \"3\",\n    \"language\": "
            "\"fr\"\n  },\n  \"meta\": null\n}\n",
     .requests = {"DELETE /api/public/shelves/1/books/3?language=fr"}},
    {.name = "RemoveWithEmptyLanguage",
     .args = {"books", "remove", "1", "3", "--lang="},
     .out = "Removed.\n",
     .requests = {"DELETE /api/public/shelves/1/books/3"}},
    {.name = "ListColumnsFromTheItems",
     .args = {"books", "list", "1", "--q", "sea"},
     .out = "ID  POSITION  TITLE\n3   1         [en] Sea\n",
     .requests = {"GET /api/public/shelves/1/books?q=sea"}},

    // ---- Parent flags ----
    {.name = "FlagsOuterFirst",
     .args = {"flag-notes", "list", "--book-id", "3"},
     .status = 1,
     .err = "Error: --shelf-id is required\n"},
    {.name = "FlagsInner",
     .args = {"flag-notes", "get", "7", "--shelf-id", "1"},
     .status = 1,
     .err = "Error: --book-id is required\n"},
    {.name = "FlagsEmptyIsMissing",
     .args = {"flag-notes", "remove", "7", "--shelf-id=", "--book-id", "3"},
     .status = 1,
     .err = "Error: --shelf-id is required\n"},
    {.name = "FlagsDotDotRefused",
     .args = {"flag-notes", "get", "7", "--shelf-id", "1", "--book-id", ".."},
     .status = 1,
     .err = kBadID},
    {.name = "FlagsGet",
     .args = {"flag-notes", "get", "7", "--shelf-id", "1", "--book-id", "3", "--jq", ".text"},
     .out = "\"first\"\n",
     .requests = {kNote7}},
    {.name = "FlagsReorderTakesOnlyIDs",
     .args = {"flag-notes", "reorder", "8", "--shelf-id", "1", "--book-id", "3"},
     .out = "Reordered.\n",
     .requests = {"POST /api/public/shelves/1/books/3/notes/update_positions "
                  R"({"positions":[{"id":8,"position":1}]})"}},
    {.name = "FlagsGetTakesOneArgument",
     .args = {"flag-notes", "get", "1", "3", "7"},
     .status = 2,
     .err = "Error: accepts 1 arg(s), received 3\n"},

    // ---- Positional on list and reorder, flags on the item commands ----
    {.name = "MixedList",
     .args = {"section-notes", "list", "1", "3", "--quiet"},
     .out = "[\n  {\n    \"id\": 7,\n    \"position\": 1,\n    \"text\": \"first\"\n  },\n  {\n    "
            "\"id\": 8,\n    \"position\": 2,\n    \"text\": \"second\"\n  }\n]\n",
     .requests = {"GET /api/public/shelves/1/books/3/notes"}},
    {.name = "MixedRemoveNamesTheParent",
     .args = {"section-notes", "remove", "7", "--shelf-id", "1", "--book-id", "3"},
     .out = "Removed note 7 from book 3.\n",
     .requests = {"DELETE /api/public/shelves/1/books/3/notes/7"}},
    {.name = "MixedRemoveJSONHoldsTheParents",
     .args = {"section-notes", "remove", "7", "--shelf-id", "1", "--book-id", "3", "--json"},
     .out =
         "{\n  \"data\": {\n    \"book_id\": \"3\",\n    \"deleted\": true,\n    \"id\": \"7\",\n"
         "    \"shelf_id\": \"1\"\n  },\n  \"meta\": null\n}\n",
     .requests = {"DELETE /api/public/shelves/1/books/3/notes/7"}},
    {.name = "MixedGetNeedsTheFlags",
     .args = {"section-notes", "get", "7"},
     .status = 1,
     .err = "Error: --shelf-id is required\n"},

    // ---- Two exclusive parent flags ----
    {.name = "ExclusiveBothRefused",
     .args = {"loose-notes", "list", "--shelf-id", "1", "--book-id", "3"},
     .status = 1,
     .err = "Error: only one of --shelf-id or --book-id may be set\n"},
    {.name = "ExclusiveFilterSentAsTyped",
     .args = {"loose-notes", "list", "--book-id", "x 3", "--page", "1", "--jq", "length"},
     .out = "1\n",
     .requests = {"GET /api/public/notes?book_id=x+3&page=1"}},
    {.name = "ExclusiveNoneListsAll",
     .args = {"loose-notes", "list", "--jq", "length"},
     .out = "1\n",
     .requests = {"GET /api/public/notes"}},
    {.name = "ExclusiveDelete",
     .args = {"loose-notes", "delete", "5", "--lang", "fr"},
     .out = "Deleted.\n",
     .requests = {"DELETE /api/public/notes/5"}},

    // ---- Replies ----
    {.name = "NullReplyHuman",
     .args = {"notes", "get", "1", "3", "9"},
     .out = "null\n",
     .requests = {"GET /api/public/shelves/1/books/3/notes/9"}},
    {.name = "NullReplyJSON",
     .args = {"notes", "get", "1", "3", "9", "--json"},
     .out = "{\n  \"data\": null,\n  \"meta\": null\n}\n",
     .requests = {"GET /api/public/shelves/1/books/3/notes/9"}},

    // ---- An update from a flag table ----
    {.name = "UpdateSendsTheGivenFlags",
     .args = {"edit-notes", "update", "7", "--shelf-id", "1", "--book-id", "3", "--name", "",
              "--title", "T", "--lang", "fr", "--jq", ".title.fr"},
     .out = "\"T\"\n",
     .requests = {"PATCH /api/public/shelves/1/books/3/notes/7 {\"name\":\"\",\"title\":"
                  "{\"fr\":\"T\"}}"}},
    {.name = "UpdateAsksTheLanguageOnlyForTranslatedFields",
     .args = {"edit-notes", "update", "7", "--shelf-id", "1", "--book-id", "3", "--title", "T",
              "--jq", ".title.en"},
     .out = "\"T\"\n",
     .requests = {"GET /api/public/account",
                  "PATCH /api/public/shelves/1/books/3/notes/7 {\"title\":{\"en\":\"T\"}}"}},
    {.name = "UpdateParentsFirst",
     .args = {"edit-notes", "update", "7", "--book-id", "3", "--name", "!"},
     .status = 1,
     .err = "Error: --shelf-id is required\n"},
    {.name = "UpdateBeforeRunsBeforeTheWalk",
     .args = {"edit-notes", "update", "7", "--shelf-id", "1", "--book-id", "3", "--item-number",
              "x", "--name", "!"},
     .status = 1,
     .err = "Error: --name cannot be \"!\"\n"},
    {.name = "UpdateWalkFailure",
     .args = {"edit-notes", "update", "7", "--shelf-id", "1", "--book-id", "3",
              "--item-number", "x"},
     .status = 1,
     .err = "Error: invalid --item-number \"x\": must be an integer\n"},
    {.name = "UpdateAfterSeesTheBody",
     .args = {"edit-notes", "update", "7", "--shelf-id", "1", "--book-id", "3", "--item-number",
              "2", "--name", "a"},
     .status = 1,
     .err = "Error: --name and --item-number exclude each other\n"},
    {.name = "UpdateNothing",
     .args = {"edit-notes", "update", "7", "--shelf-id", "1", "--book-id", "3", "--lang", "fr"},
     .status = 1,
     .err = "Error: nothing to update\n"},
    {.name = "UpdateResolvingTheLanguageAsksFirst",
     .args = {"filed-notes", "update", "7", "--shelf-id", "1", "--book-id", "3", "--name", "n",
              "--jq", ".name"},
     .out = "\"n\"\n",
     .requests = {"GET /api/public/account",
                  "PATCH /api/public/shelves/1/books/3/notes/7 {\"name\":\"n\"}"}},
    {.name = "UpdateResolvingTheLanguageAsksBeforeNothing",
     .args = {"filed-notes", "update", "7", "--shelf-id", "1", "--book-id", "3"},
     .status = 1,
     .err = "Error: nothing to update\n",
     .requests = {"GET /api/public/account"}},

    // ---- A create from a flag table ----
    {.name = "CreateSendsTheRowsOfCreate",
     .args = {"new-notes", "add", "1", "3", "--title", "T", "--lang", "fr", "--quiet"},
     .out = "{\n  \"id\": 1,\n  \"name\": \"T\",\n  \"position\": 3,\n  \"primary_language\": "
            "\"fr\",\n  \"title\": {\n    \"fr\": \"T\"\n  },\n  \"visible_on_badge_list\": "
            "true\n}\n",
     .requests = {"POST /api/public/shelves/1/books/3/notes {\"name\":\"T\",\"primary_language\":"
                  "\"fr\",\"title\":{\"fr\":\"T\"},\"visible_on_badge_list\":true}"}},
    {.name = "CreateSendsTheGivenFlagsToo",
     .args = {"new-notes", "add", "1", "3", "--name", "N", "--title", "T", "--primary-language",
              "de", "--visible-on-badge-list=false", "--map-layer-id", "4", "--item-number", "2",
              "--lang", "fr", "--jq", "."},
     .out = "{\"id\":1,\"item_number\":2,\"map_layer_id\":4,\"name\":\"N\",\"position\":3,"
            "\"primary_language\":\"de\",\"title\":{\"fr\":\"T\"},\"visible_on_badge_list\":"
            "false}\n",
     .requests = {"POST /api/public/shelves/1/books/3/notes {\"item_number\":2,\"map_layer_id\":4,"
                  "\"name\":\"N\",\"primary_language\":\"de\",\"title\":{\"fr\":\"T\"},"
                  "\"visible_on_badge_list\":false}"}},
    {.name = "CreateAsksTheLanguageOnceTheChecksPass",
     .args = {"new-notes", "add", "1", "3", "--name", "N", "--jq", ".primary_language"},
     .out = "\"en\"\n",
     .requests = {"GET /api/public/account",
                  "POST /api/public/shelves/1/books/3/notes {\"name\":\"N\",\"primary_language\":"
                  "\"en\",\"title\":{\"en\":\"N\"},\"visible_on_badge_list\":true}"}},
    {.name = "CreateBeforeRunsBeforeTheLanguage",
     .args = {"new-notes", "add", "1", "3", "--item-number", "x"},
     .status = 1,
     .err = "Error: either --name or --title is required\n"},
    {.name = "CreateRowsOfCreateBeforeTheGivenFlags",
     .args = {"new-notes", "add", "1", "3", "--title", "T", "--item-number", "x", "--map-layer-id",
              "0", "--lang", "fr"},
     .status = 1,
     .err = "Error: --map-layer-id must be a positive integer\n"},
    {.name = "CreateGivenFlagFailure",
     .args = {"new-notes", "add", "1", "3", "--title", "T", "--item-number", "x", "--lang", "fr"},
     .status = 1,
     .err = "Error: invalid --item-number \"x\": must be an integer\n"},
    {.name = "CreateFinishSeesTheBody",
     .args = {"new-notes", "add", "1", "3", "--title", "hidden", "--lang", "fr"},
     .status = 1,
     .err = "Error: a note named hidden is not listed\n"},
    {.name = "CreateParentsFirst",
     .args = {"strict-notes", "create", "--book-id", "3", "--title", " "},
     .status = 1,
     .err = "Error: --shelf-id is required\n"},
    {.name = "CreateRequiredBeforeNotBlank",
     .args = {"strict-notes", "create", "--shelf-id", "1", "--book-id", "3", "--title", " "},
     .status = 1,
     .err = "Error: --name is required\n"},
    {.name = "CreateNotBlankBeforeBefore",
     .args = {"strict-notes", "create", "--shelf-id", "1", "--book-id", "3", "--name", "!",
              "--title", " "},
     .status = 1,
     .err = "Error: --title must not be empty\n"},
    {.name = "CreateBeforeLast",
     .args = {"strict-notes", "create", "--shelf-id", "1", "--book-id", "3", "--name", "!",
              "--title", "T"},
     .status = 1,
     .err = "Error: --name cannot be \"!\"\n"},
    {.name = "CreateThenMakesWhatIsPrinted",
     .args = {"strict-notes", "create", "--shelf-id", "1", "--book-id", "3", "--name", "n",
              "--title", "T", "--jq", "."},
     .out = "{\"id\":1,\"parents\":[\"1\",\"3\"],\"sent\":2}\n",
     .requests = {"GET /api/public/account",
                  "POST /api/public/shelves/1/books/3/notes {\"name\":\"n\",\"title\":{\"en\":"
                  "\"T\"}}"}},
    {.name = "CreateResolvingTheLanguageAsksFirst",
     .args = {"filed-notes", "create", "--shelf-id", "1", "--book-id", "3", "--name", "n",
              "--jq", ".name"},
     .out = "\"n\"\n",
     .requests = {"GET /api/public/account",
                  "POST /api/public/shelves/1/books/3/notes {\"name\":\"n\"}"}},
    {.name = "CreateWithoutTranslatedTextAsksNoLanguage",
     .args = {"new-loose-notes", "create", "--book-id", "3", "--name", "n", "--jq", ".name"},
     .out = "\"n\"\n",
     .requests = {"POST /api/public/notes {\"name\":\"n\"}"}},
    {.name = "CreateNeedsOneExclusiveParent",
     .args = {"new-loose-notes", "create", "--name", "n"},
     .status = 1,
     .err = "Error: --shelf-id or --book-id is required\n"},
    {.name = "CreateExclusiveParentsBeforeRequired",
     .args = {"new-loose-notes", "create", "--shelf-id", "1", "--book-id", "3"},
     .status = 1,
     .err = "Error: only one of --shelf-id or --book-id may be set\n"},

    // ---- An update walked in table order that keeps the stored settings ----
    {.name = "UpdateKeepsTheStoredBlock",
     .args = {"kept-notes", "update", "1", "5", "7", "--radius", "9", "--jq", ".gps_settings"},
     .out = "{\"angle\":2,\"radius\":9}\n",
     .requests = {"GET /api/public/shelves/1/books/5/notes/7",
                  "PATCH /api/public/shelves/1/books/5/notes/7 {\"gps_settings\":{\"angle\":2,"
                  "\"radius\":9}}"}},
    {.name = "UpdateFinishFeedsTheBlock",
     .args = {"kept-notes", "update", "1", "5", "7", "--name", "n", "--jq", ".gps_settings"},
     .out = "{\"angle\":2,\"named\":true,\"radius\":1}\n",
     .requests = {"GET /api/public/shelves/1/books/5/notes/7",
                  "PATCH /api/public/shelves/1/books/5/notes/7 {\"gps_settings\":{\"angle\":2,"
                  "\"named\":true,\"radius\":1},\"name\":\"n\"}"}},
    {.name = "UpdateWithoutBlocksReadsNothing",
     .args = {"kept-notes", "update", "1", "5", "7", "--item-number", "4", "--jq", ".item_number"},
     .out = "4\n",
     .requests = {"PATCH /api/public/shelves/1/books/5/notes/7 {\"item_number\":4}"}},
    {.name = "UpdateInTableOrder",
     .args = {"kept-notes", "update", "1", "5", "7", "--item-number", "x", "--settings-json",
              "{"},
     .status = 1,
     .err = "Error: --settings-json: invalid JSON: parse error at line 1, column 2: syntax error "
            "while parsing object key - unexpected end of input; expected string literal\n"},
    {.name = "UpdateNothingReadsNothing",
     .args = {"kept-notes", "update", "1", "5", "7"},
     .status = 1,
     .err = "Error: nothing to update\n"},
    {.name = "NullListIsEmpty",
     .args = {"notes", "list", "1", "4"},
     .out = "ID  TEXT\n",
     .requests = {"GET /api/public/shelves/1/books/4/notes"}},
};

class FamilyCommands : public ::testing::TestWithParam<Case> {};

// A fresh fake and CLI per case, so the requests and writes of one case never reach the next.
TEST_P(FamilyCommands, Run) {
  const Case& c = GetParam();
  FakePlatform fake;
  // Book 3 under shelf 1, notes 7 and 8 under that book, loose note 5, and note 7 under book 5
  // with a stored GPS block for the kept-notes cases.
  fake.Seed(kBooks, json::Parse(R"({"id":3,"title":{"en":"Sea"}})"));
  fake.Seed(kNotes, json::Parse(R"({"id":7,"text":"first"})"));
  fake.Seed(kNotes, json::Parse(R"({"id":8,"text":"second"})"));
  fake.Seed("/api/public/notes", json::Parse(R"({"id":5,"text":"loose"})"));
  fake.Seed("/api/public/shelves/1/books/5/notes",
            json::Parse(R"({"id":7,"gps_settings":{"radius":1,"angle":2}})"));
  // Replies fixed by hand for the Null cases: note 9 answers a bare null, and book 4's list holds
  // null.
  fake.On("GET", "/api/public/shelves/1/books/3/notes/9",
          {Reply::Text(200, "null", "application/json")});
  fake.On("GET", "/api/public/shelves/1/books/4/notes",
          {Reply::Text(200, R"({"notes":null})", "application/json")});
  FamilyCLI cli(fake);

  // Status, both streams and the request list are each compared in full, so an extra request or
  // stray output fails the case.
  EXPECT_EQ(cli.Run(c.args), c.status);
  EXPECT_EQ(cli.out(), c.out);
  EXPECT_EQ(cli.err(), c.err);
  std::vector<std::string> requests;
  // The body is appended only when non-empty, matching the "METHOD target[ body]" form of
  // Case.requests.
  for (const auto& r : fake.Requests()) {
    requests.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
  }
  // An empty list means nothing was sent, which the refused-ID and failed-check cases rely on.
  EXPECT_EQ(requests, c.requests);
}

// Each instance is named after Case::name, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Cases, FamilyCommands, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// ---- The tree the rows make ----

TEST(FamilyTree, UseLinesArgumentsAndFlagsFollowTheParentForm) {
  // Only the tree is inspected; no command runs.
  FakePlatform fake;
  FamilyCLI cli(fake);
  struct Want {
    std::vector<std::string> path;
    const char* use;
    std::vector<std::string> flags;  // the command's own flags
  };
  // Flags are the command's own, in name order. Positional parents show in the use line, flag
  // parents become flags on each command, and the mixed form uses positions on list and flags on
  // the item commands; with no item name loose-notes get shows "<id>".
  const Want wants[] = {
      {{"notes", "list"}, "list <shelf-id> <book-id>", {"page", "per-page"}},
      {{"notes", "get"}, "get <shelf-id> <book-id> <note-id>", {}},
      {{"notes", "reorder"}, "reorder <shelf-id> <book-id> <note-id>...", {}},
      {{"flag-notes", "list"}, "list", {"book-id", "page", "per-page", "shelf-id"}},
      {{"flag-notes", "remove"}, "remove <note-id>", {"book-id", "shelf-id"}},
      {{"flag-notes", "reorder"}, "reorder <note-id>...", {"book-id", "shelf-id"}},
      {{"section-notes", "list"}, "list <shelf-id> <book-id>", {"page", "per-page"}},
      {{"section-notes", "appears-in"}, "appears-in <note-id>", {"book-id", "shelf-id"}},
      {{"loose-notes", "list"}, "list", {"book-id", "page", "per-page", "shelf-id"}},
      {{"loose-notes", "get"}, "get <id>", {}},
  };
  for (const Want& w : wants) {
    // Walks the path word by word from the root, stopping at the first word with no matching
    // child.
    Command* c = &cli.root();
    for (const std::string& word : w.path) {
      Command* next = nullptr;
      for (const auto& child : c->Commands()) {
        if (child->Name() == word) next = child.get();
      }
      ASSERT_NE(next, nullptr) << word;
      c = next;
    }
    // Names the command in any failure below.
    SCOPED_TRACE(c->CommandPath());
    EXPECT_EQ(c->spec().use, w.use);
    std::vector<std::string> flags;
    // help is left out of the comparison, keeping the lists to the flags the family adds.
    for (const cmdline::Flag* f : c->LocalFlags()) {
      if (f->name() != "help") flags.push_back(f->name());
    }
    EXPECT_EQ(flags, w.flags);
  }
}

// The extra commands land in fixed slots: writes after get, more after reorder and before
// appears-in, and groups at the very end.
TEST(FamilyTree, GroupOrderKeepsTheWritesAndPartsInTheirPlaces) {
  std::ostringstream out, err;
  // A bare run state is enough for NewFamilyGroup to build the commands; nothing here runs.
  RunState run(out, err, config::FixedEnv({}));
  // Empty commands, there only to show where each slot puts them.
  const auto made = [](const char* use) {
    return std::make_unique<Command>(Command::Spec{.use = use});
  };
  CommandFamily notes = Notes("notes", ParentForm::kArgs);
  // The family builds list, get, remove, reorder and appears-in itself; the caller's commands fill
  // the slots around them.
  auto group = NewFamilyGroup(run, notes,
                              {.writes = Commands(made("add"), made("update")),
                               .more = Commands(made("duplicate")),
                               .groups = Commands(made("tags"))});
  std::vector<std::string> names;
  for (const auto& c : group->Commands()) names.emplace_back(c->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"list", "get", "add", "update", "remove", "reorder",
                                             "duplicate", "appears-in", "tags"}));
}

}  // namespace
}  // namespace trovik::cli
