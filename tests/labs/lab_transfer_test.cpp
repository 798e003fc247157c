// SPDX-License-Identifier: GPL-3.0-or-later
// Export and import of one lab file as a `.kubrio-lab` file, on a real database file: round trips
// for each lab kind, and bad files refused with the database left byte for byte as it was.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>
#include <optional>

#include "labs/LabTransfer.h"
#include "link/Frame.h"
#include "store/store_test_util.h"

namespace kubrio::labs {
namespace {
using link::KBRIO_LABBUZZER;
using link::KBRIO_LABLED;
using link::KBRIO_LABPROG;
using store::LabEvent;

// Exports lab files as JSON and imports them again through LabTransfer, on a database in a
// temporary folder. goodFile() is the one valid file that with(), setEvent() and replaced() alter,
// either as JSON objects or as raw text. A refusal arrives as a LabFileProblem, and the tests look
// in its text for the words that name the cause, so a file refused for another reason still fails.
// Where the database must stay untouched, dbBytes() is taken after the setup and compared again
// after the import.
struct TransferRig {
  TransferRig() : db(store::test::pathOf(dir)), labs(db) {}
  QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
  // Returns a SHA-256 of the database file, so two states compare as short values. A check that
  // fails here cannot use ASSERT, which needs a function returning void.
  QByteArray dbBytes() const {
    QFile f(QString::fromStdString(db.databasePath().string()));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }
  // The QFile closes when the function returns, so the bytes are on disk before an import opens
  // the same path.
  void write(const QString& name, const QByteArray& bytes) const {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // The order of the members matters: db needs the folder's path and labs needs db. They are
  // destroyed in reverse, so the database goes before its folder is removed.
  QTemporaryDir dir;
  store::DataModule db;
  store::LabStore labs;
};

// Fills the columns of every kind, whatever kind the file has, so a round trip that drops the
// unused ones is noticed.
LabEvent Event(const char* detail, int a, int b, int c) {
  LabEvent e;
  e.detail = QString::fromUtf8(detail);
  e.ledColor = 2, e.ledBlink = 12, e.ledTimeMs = 750;
  e.buzzerNote = 23, e.buzzerTimeMs = 700;
  e.carTime = 3, e.carMove = 4, e.carSpeed = 80, e.carCurve = 150;
  // These replace three values set above. With a, b, c = 3000, 9500, 120 the buzzer time is 3000,
  // the LED time 500 + 9500 = 10000 and the car time 120.
  e.buzzerTimeMs = a, e.ledTimeMs = 500 + b, e.carTime = c;
  return e;
}

// The columns the user made, without the ids the database gives.
std::vector<LabEvent> values(std::vector<LabEvent> events) {
  for (LabEvent& e : events) e.id = 0, e.fileId = 0;
  return events;
}

TEST(LabTransfer, RoundTripForEachKindKeepsEveryColumnInOrder) {
  for (int kind : {KBRIO_LABBUZZER, KBRIO_LABLED, KBRIO_LABPROG}) {
    TransferRig r;
    // The accented name has to survive both the file name and the JSON text.
    const store::LabFile original = r.labs.addFile(kind, QStringLiteral("Aula ção"));
    r.labs.addEvent(original.id, Event("Beep (500ms, 1970Hz)", 500, 0, 1));
    r.labs.addEvent(original.id, Event("Led amarelo (750ms, 7,0Hz)", 3000, 9500, 120));
    r.labs.addEvent(original.id, Event("TRAS_DIREITA (3s)", 0, 250, 3));
    const auto before = r.labs.eventsOfFile(original.id);

    const QString path = r.path(LabTransfer::suggestedFileName(original.name));
    EXPECT_TRUE(path.endsWith(QStringLiteral("Aula ção.kubrio-lab")));
    LabTransfer::exportLab(r.labs, original.id, path);
    // The import goes into the store that still holds the original, so the name is taken and the
    // copy becomes "Aula ção (2)".
    const store::LabFile copy = LabTransfer::importLab(r.labs, path);

    EXPECT_NE(copy.id, original.id) << kind;
    EXPECT_EQ(copy.kind, kind);
    EXPECT_EQ(copy.name, QStringLiteral("Aula ção (2)"));
    const auto after = r.labs.eventsOfFile(copy.id);
    EXPECT_EQ(values(after), values(before)) << kind;
    // values() blanked the file ids for the comparison, so they are checked here by themselves.
    for (const LabEvent& e : after) EXPECT_EQ(e.fileId, copy.id);
    EXPECT_EQ(r.labs.eventsOfFile(original.id), before) << "the original is untouched";
    // A third import takes the next free name.
    EXPECT_EQ(LabTransfer::importLab(r.labs, path).name, QStringLiteral("Aula ção (3)"));
  }
}

// A valid file as JSON, for the bad cases to spoil one thing at a time.
QJsonObject goodFile() {
  QJsonObject e;
  // EvtOrder has to match the event's place in the array: 1 is right for the first, and the case
  // below that sets 4 is refused.
  e.insert("ID", 7), e.insert("IDArquivo", 3), e.insert("EvtOrder", 1);
  e.insert("Detail", "Beep (500ms, 535Hz)");
  e.insert("LedColor", 1), e.insert("LedFreq", 0), e.insert("LedTime", 500);
  e.insert("BuzFreq", 0), e.insert("BuzTime", 500);
  e.insert("PgCarTime", 1), e.insert("PgCarMov", 0), e.insert("PgCarVel", 100),
      e.insert("PgCarCurve", 100);
  QJsonObject root;
  root.insert("format", "kubrio-lab"), root.insert("version", 1), root.insert("kind", "buzzer");
  root.insert("name", "Toque"), root.insert("events", QJsonArray{e});
  return root;
}

// Starts from a new goodFile() on each call, so the changes of one case never reach another.
QByteArray with(const std::function<void(QJsonObject&)>& spoil) {
  QJsonObject root = goodFile();
  spoil(root);
  return QJsonDocument(root).toJson();
}

void setEvent(QJsonObject& root, const char* column, const QJsonValue& v) {
  // toArray() and toObject() return copies. The changed event must go back into the array and the
  // array into the root, or the file would stay valid.
  QJsonArray events = root["events"].toArray();
  QJsonObject e = events[0].toObject();
  e.insert(column, v);
  events[0] = e;
  root["events"] = events;
}

TEST(LabTransfer, BadFilesAreRefusedAndTheDatabaseStaysAsItWas) {
  const struct {
    const char* what;
    QByteArray bytes;
    const char* problem;  // a piece of the sentence the user reads
  } cases[] = {
      {"truncated JSON", with([](QJsonObject&) {}).left(60), "incompleto"},
      {"not JSON at all", "PK\x03\x04 zip", "incompleto"},
      {"a JSON list", "[1, 2]", "não é um objeto"},
      {"another format", with([](QJsonObject& o) { o["format"] = "scratch"; }), "não é um arquivo"},
      {"a newer version", with([](QJsonObject& o) { o["version"] = 2; }), "mais nova"},
      {"version as text", with([](QJsonObject& o) { o["version"] = "1"; }), "versão"},
      {"no such kind", with([](QJsonObject& o) { o["kind"] = "piano"; }), "piano"},
      {"name not text", with([](QJsonObject& o) { o["name"] = 5; }), "nome"},
      {"a name of 10,000 characters",
       with([](QJsonObject& o) { o["name"] = QString(10000, QLatin1Char('a')); }), "200"},
      {"no events", with([](QJsonObject& o) { o.remove("events"); }), "eventos"},
      {"time as text", with([](QJsonObject& o) { setEvent(o, "BuzTime", "500"); }), "BuzTime"},
      {"a fraction", with([](QJsonObject& o) { setEvent(o, "LedTime", 500.5); }), "LedTime"},
      {"speed out of range", with([](QJsonObject& o) { setEvent(o, "PgCarVel", 0); }),
       "PgCarVel vale 0"},
      {"note out of range", with([](QJsonObject& o) { setEvent(o, "BuzFreq", 24); }), "BuzFreq"},
      {"a column missing", with([](QJsonObject& o) {
         QJsonArray ev = o["events"].toArray();
         QJsonObject e = ev[0].toObject();
         e.remove("PgCarCurve");
         ev[0] = e;
         o["events"] = ev;
       }),
       "PgCarCurve falta"},
      {"events out of order", with([](QJsonObject& o) { setEvent(o, "EvtOrder", 4); }), "ordem"},
      {"thousands of events", with([](QJsonObject& o) {
         QJsonArray ev;
         // These copies all have EvtOrder 1, so the list breaks the order rule as well. The case
         // expects the limit to be the problem reported.
         for (int i = 0; i < LabTransfer::kMaxEvents + 1; ++i) ev.append(o["events"].toArray()[0]);
         o["events"] = ev;
       }),
       "limite"},
      {"not UTF-8", QByteArray(with([](QJsonObject&) {})).replace("Toque", "To\xff\xfeque"),
       "UTF-8"},
  };
  for (const auto& c : cases) {
    TransferRig r;
    // The kept file has the same name as the one in goodFile(), and it is the single file the
    // count at the end of the case expects.
    const store::LabFile kept = r.labs.addFile(KBRIO_LABBUZZER, QStringLiteral("Toque"));
    r.labs.addEvent(kept.id, Event("x", 100, 0, 1));
    const QByteArray before = r.dbBytes();
    r.write(QStringLiteral("bad.kubrio-lab"), c.bytes);
    try {
      LabTransfer::importLab(r.labs, r.path(QStringLiteral("bad.kubrio-lab")));
      // Reached only if the import returns. An exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const LabFileProblem& e) {
      // The sentence names the file without its folder, although refusal() is given the full path.
      const QString sentence = LabTransfer::refusal(r.path("bad.kubrio-lab"), e.problem());
      EXPECT_TRUE(sentence.startsWith(QStringLiteral("\"bad.kubrio-lab\" não foi importado: ")))
          << c.what;
      EXPECT_TRUE(e.problem().contains(QString::fromUtf8(c.problem)))
          << c.what << ": " << e.problem().toStdString();
    }
    EXPECT_EQ(r.dbBytes(), before) << c.what;
    EXPECT_EQ(r.labs.filesOfKind(KBRIO_LABBUZZER).size(), 1u) << c.what;
  }
}

// The valid file as compact text, for the cases below to change one spot of.
QByteArray goodText() { return QJsonDocument(goodFile()).toJson(QJsonDocument::Compact); }

// Replaces every occurrence, so the white space case touches each comma before a key. Compact
// output has no space after a colon, which "BuzTime":500 relies on, and QJsonObject sorts its
// keys, which puts "version" last, right before the closing brace.
QByteArray replaced(const QByteArray& from, const QByteArray& to) {
  QByteArray text = goodText();
  // Without a match the text would stay valid, and the case would test nothing it claims to.
  EXPECT_TRUE(text.contains(from)) << from.toStdString();
  return text.replace(from, to);
}

// A `.kubrio-lab` file is JSON as RFC 8259 writes it, or it is refused: Qt's reader alone takes
// more than that, and a file read one way here would be read another way elsewhere.
TEST(LabTransfer, OnlyStrictJsonIsAccepted) {
  // Accepted cases must still give values the format allows: 5.00E+2 is 500 and -0e0 is 0. The NUL
  // case passes its length, 6, because a plain C string would end at the NUL.
  const struct {
    const char* what;
    QByteArray bytes;
    bool accepted;
  } cases[] = {
      {"the file as written", goodText(), true},
      {"white space between tokens", replaced(",\"", ", \r\n\t\""), true},
      {"every escape there is", replaced("Toque", "T\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e7que"), true},
      {"a surrogate pair", replaced("Toque", "Toque \\ud83d\\ude00"), true},
      {"a whole number with fraction and exponent",
       replaced("\"BuzTime\":500", "\"BuzTime\":5.00E+2"), true},
      {"minus zero", replaced("\"LedFreq\":0", "\"LedFreq\":-0e0"), true},
      {"a byte-order mark first", "\xEF\xBB\xBF" + goodText(), true},
      {"a raw tab in a string", replaced("Toque", "To\tque"), false},
      {"a raw line break in a string", replaced("Toque", "To\nque"), false},
      {"a raw NUL in a string", replaced("Toque", QByteArray("To\0que", 6)), false},
      {"an unknown escape", replaced("\"kubrio-lab\"", "\"kubr\\io-lab\""), false},
      {"a hex escape", replaced("Toque", "To\\x41que"), false},
      {"a short unicode escape", replaced("Toque", "To\\u12que"), false},
      {"a number without its integer part", replaced("\"BuzTime\":500", "\"BuzTime\":.5e3"), false},
      {"a number ending in a point", replaced("\"BuzTime\":500", "\"BuzTime\":500."), false},
      {"a point without digits before the exponent",
       replaced("\"BuzTime\":500", "\"BuzTime\":5.e2"), false},
      {"an exponent without digits", replaced("\"BuzTime\":500", "\"BuzTime\":500e"), false},
      {"a plus sign", replaced("\"BuzTime\":500", "\"BuzTime\":+500"), false},
      {"a leading zero", replaced("\"BuzTime\":500", "\"BuzTime\":0500"), false},
      {"NaN", replaced("\"BuzTime\":500", "\"BuzTime\":NaN"), false},
      {"single quotes", replaced("\"Toque\"", "'Toque'"), false},
      {"a comma before the closing brace", replaced("\"version\":1}", "\"version\":1,}"), false},
      {"a comma before the closing bracket", replaced("}]", "},]"), false},
      {"a comment", "// aula\n" + goodText(), false},
      {"something after the object", goodText() + " {}", false},
      {"nesting a thousand deep", QByteArray(1000, '[') + QByteArray(1000, ']'), false},
  };
  for (const auto& c : cases) {
    try {
      // fromJson() takes the bytes alone, so these cases need neither a file nor a database.
      LabTransfer::fromJson(c.bytes);
      EXPECT_TRUE(c.accepted) << c.what << ": accepted";
    } catch (const LabFileProblem& e) {
      EXPECT_FALSE(c.accepted) << c.what << ": " << e.problem().toStdString();
      // The word JSON shows that the syntax was refused. A file turned down by a later rule, such
      // as a bad value, would not prove the strict reading.
      if (!c.accepted)
        EXPECT_TRUE(e.problem().contains("JSON")) << c.what << ": " << e.problem().toStdString();
    }
  }
}

// A FIFO named like a lab file (or a device) is refused at once: nothing waits for a writer.
TEST(LabTransfer, AFifoOrADeviceIsRefusedWithoutWaiting) {
  TransferRig r;
  // Opening a FIFO for reading normally blocks until something opens it for writing, and here
  // nothing does.
  const store::test::Fifo fifo(r.path("x.kubrio-lab").toStdString());
  // /dev/zero opens at once but has no end, so reading it whole would never finish.
  for (const QString path : {r.path("x.kubrio-lab"), QStringLiteral("/dev/zero")}) {
    // The import runs in its own thread so that the test can time it. The lambda refers to locals
    // of this loop, which is sound because the future is waited for before the round ends.
    auto import = std::async(std::launch::async, [&] {
      try {
        LabTransfer::importLab(r.labs, path);
      } catch (const LabFileProblem& e) {
        return e.problem();
      }
      return QStringLiteral("accepted");
    });
    if (import.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << path.toStdString() << ": still waiting";
      // Frees a reader stuck on the FIFO. Otherwise get() below would block and the whole test run
      // would hang instead of reporting the failure.
      fifo.letReadersGo();
    }
    EXPECT_TRUE(import.get().contains("não é um arquivo comum")) << path.toStdString();
  }
  EXPECT_TRUE(r.labs.filesOfKind(KBRIO_LABBUZZER).empty());
}

// What the system says of a file it cannot open is told in Portuguese first, with what to do.
TEST(LabTransfer, FilesThatCannotBeOpenedAreRefusedInPortuguese) {
  TransferRig r;
  ASSERT_TRUE(QDir(r.dir.path()).mkdir("pasta.kubrio-lab"));
  // The link's target is its own name, so following it never reaches a file.
  ASSERT_EQ(::symlink("laco.kubrio-lab", r.path("laco.kubrio-lab").toLocal8Bit().constData()), 0);
  // The content is valid, so the missing permissions are the one thing that can stop this import.
  r.write(QStringLiteral("fechado.kubrio-lab"), goodText());
  ASSERT_TRUE(QFile::setPermissions(r.path("fechado.kubrio-lab"), QFileDevice::Permissions()));
  const struct {
    const char* file;
    bool asPlainUser;  // root reads every file
    const char* problem;
  } cases[] = {
      {"pasta.kubrio-lab", false, "é uma pasta"},
      {"laco.kubrio-lab", false, "link simbólico"},
      {"fechado.kubrio-lab", true, "permissão"},
      {"sumiu.kubrio-lab", false, "não existe"},
  };
  for (const auto& c : cases) {
    // Made anew in each round, so the change of user ends with its case and the next one runs as
    // before.
    std::optional<store::test::AsPlainUser> plain;
    if (c.asPlainUser) plain.emplace();
    // Where the user cannot be changed, the case is skipped, since root would read the file in
    // spite of its permissions.
    if (plain && !plain->works()) continue;
    try {
      LabTransfer::importLab(r.labs, r.path(c.file));
      ADD_FAILURE() << c.file << ": accepted";
    } catch (const LabFileProblem& e) {
      const std::string sentence = LabTransfer::refusal(r.path(c.file), e.problem()).toStdString();
      EXPECT_TRUE(store::test::isPortugueseMessage(sentence)) << c.file;
      // The cause must appear in the full sentence the user reads, not just in the problem text.
      EXPECT_NE(sentence.find(c.problem), std::string::npos) << sentence;
    }
  }
}

TEST(LabTransfer, UnreadableFileAndUnwritableTargetAreTold) {
  TransferRig r;
  const store::LabFile f = r.labs.addFile(KBRIO_LABLED, QStringLiteral("Pisca"));
  const QByteArray before = r.dbBytes();
  EXPECT_THROW(LabTransfer::importLab(r.labs, r.path("nao-existe.kubrio-lab")), LabFileProblem);
  EXPECT_THROW(LabTransfer::importLab(r.labs, r.dir.path()), LabFileProblem);  // a folder
  EXPECT_EQ(r.dbBytes(), before);

  // A file already at the target stays whole when the export cannot finish.
  r.write(QStringLiteral("old.kubrio-lab"), "old contents");
  // The store holds one file, so f.id + 99 matches none. The export has to fail without having
  // emptied the target.
  EXPECT_THROW(LabTransfer::exportLab(r.labs, f.id + 99, r.path("old.kubrio-lab")), LabFileProblem);
  // Here the lab file exists and the target's folder does not, so the failure comes from writing.
  EXPECT_THROW(LabTransfer::exportLab(r.labs, f.id, r.path("no/such/folder/x.kubrio-lab")),
               LabFileProblem);
  QFile old(r.path("old.kubrio-lab"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("old contents"));
  // Hidden names are counted too, as a temporary file may start with a dot. The one entry left is
  // old.kubrio-lab.
  EXPECT_EQ(QDir(r.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
      << "no temporary file left behind";
}

TEST(LabTransfer, FreeNameAndFileName) {
  // "Aula" and "Aula (2)" are both taken, so the search for "Aula" has to go on to 3.
  const std::vector<store::LabFile> taken = {{1, 5, "Aula"}, {2, 5, "Aula (2)"}, {3, 5, "x"}};
  EXPECT_EQ(LabTransfer::freeName("Nova", taken), "Nova");
  EXPECT_EQ(LabTransfer::freeName("Aula", taken), "Aula (3)");
  // A number already in the name is treated as part of it: the suffix is added after it, not
  // counted up to "Aula (3)".
  EXPECT_EQ(LabTransfer::freeName("Aula (2)", taken), "Aula (2) (2)");
  // The slash and the colon each become an underscore, so the name cannot point into another
  // folder.
  EXPECT_EQ(LabTransfer::suggestedFileName("a/b:c"), "a_b_c.kubrio-lab");
  EXPECT_EQ(LabTransfer::suggestedFileName(""), "laboratorio.kubrio-lab");
  // A name starting with a dot gets the default word in front and keeps its own dots, so the
  // exported file is not a hidden one.
  EXPECT_EQ(LabTransfer::suggestedFileName("..x"), "laboratorio..x.kubrio-lab");
}

}  // namespace
}  // namespace kubrio::labs
