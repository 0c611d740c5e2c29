// The print database layer: reports kept in the file as definitions, and the
// application that prints them.
#include <gtest/gtest.h>

#include <QProcess>

#include "platform/printers/printers.h"
#include "printdb_fixture.h"
#include "reports/printdb/selectprinter.h"

using namespace tv;

namespace {

// Mixes fields, labels, a line and a box with many of their properties, so that a property lost in
// the stored definition has a chance to show. Other tests rely on its values, such as the top
// margin of 1000 and the order by S_CODE.
printdb::StoredReport sample() {
  using namespace report;
  ReportLayout l("DAILY");
  l.setCaption("Daily list");
  l.setDefaultFont("Times New Roman", 10);
  l.setTopMargin(1000);
  l.setRightMargin(333);
  l.define(BandKind::PageHeader, 600, {
      field("HEAD", {0, 0, 6000, 300}, "D_PATIENT").bold().center().color(0x123456),
      label("TITLE", {0, 300, 6000, 300}, "DAILY LIST").font("Arial", 14).underline(),
      hline("RULE", 0, 590, 6000).thickness(30),
  });
  l.define(BandKind::Detail, 250, {
      field("D1", {0, 0, 3000, 250}, "DESCRIPTION").grow().boldWhen("D_BL_YN"),
      field("D2", {3000, 0, 1500, 250}, "S_CODE", "0.00").right(),
      box("FRAME", {0, 0, 6000, 250}).hidden(),
  });
  l.define(BandKind::PageFooter, 300, {label("PAGE", {0, 0, 6000, 300}, "Page %p of %P").tokens()});
  return {std::move(l), "TEMP_DT_PRINT", {"S_CODE"}};
}

// Prints one report through a fresh Application and collects the texts of all its pages instead of
// sending them to a printer. setUp runs once the database is open and before the report is, the
// point where printer and margins can still be set.
std::vector<std::string> printedTexts(test::PrintDbFile& f, const std::string& report,
                                      std::function<void(printdb::Application&)> setUp = {}) {
  std::vector<std::string> texts;
  printdb::testing::capturePrints([&](const report::PageModel& m, const std::string&) {
    for (const auto& p : m.pages)
      for (const auto& t : p.texts()) texts.push_back(t);
    // Tells the application that the print went well, so OpenReport() can succeed.
    return true;
  });
  printdb::Application app;
  EXPECT_TRUE(app.OpenCurrentDatabase(f.path(), f.password()));
  if (setUp) setUp(app);
  EXPECT_TRUE(app.OpenReport(report)) << app.lastError();
  app.Quit();
  // The hook holds a reference to texts, so it must be removed before this function returns.
  printdb::testing::capturePrints({});
  return texts;
}

// Moves the report into the list; an initializer list would copy it, as its elements are const.
std::vector<printdb::StoredReport> only(printdb::StoredReport r) {
  std::vector<printdb::StoredReport> v;
  v.push_back(std::move(r));
  return v;
}

}  // namespace

TEST(PrintDbDefinition, AReportReadsBackAsItWasWritten) {
  const printdb::StoredReport a = sample();
  const printdb::StoredReport b = printdb::FromDefinition(printdb::ToDefinition(a));
  EXPECT_EQ(b.layout.name(), "DAILY");
  EXPECT_EQ(b.recordSource, "TEMP_DT_PRINT");
  EXPECT_EQ(b.orderBy, std::vector<std::string>{"S_CODE"});
  // Comparing the written forms covers all that ToDefinition() writes, but not a property it
  // leaves out. That is why both layouts are also drawn below and compared item by item.
  EXPECT_EQ(printdb::ToDefinition(b), printdb::ToDefinition(a));
  EXPECT_EQ(b.layout.band(report::BandKind::Detail).controls().at(0).boldField, "D_BL_YN");

  report::MemoryRows rows({"DESCRIPTION", "S_CODE", "D_PATIENT"});
  rows.addRow({db::Value("HAEMOGLOBIN"), db::Value(1), db::Value("X")});
  const report::PageModel ma = report::render(a.layout, &rows), mb = report::render(b.layout, &rows);
  ASSERT_EQ(ma.pageCount(), mb.pageCount());
  // The counts must agree before the loop, which uses one index for both pages.
  ASSERT_EQ(ma.pages[0].items.size(), mb.pages[0].items.size());
  for (size_t i = 0; i < ma.pages[0].items.size(); ++i) {
    const auto &x = ma.pages[0].items[i], &y = mb.pages[0].items[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.text, y.text);
    EXPECT_EQ(x.rect, y.rect);
    EXPECT_EQ(x.font, y.font);
    EXPECT_EQ(x.color, y.color);
    EXPECT_EQ(x.lineWidth, y.lineWidth);
  }
}

// A record source must be one plain name: a semicolon, a bracket, a space or no name at all is
// refused. The same goes for an order column, which cannot bring its own DESC.
TEST(PrintDbDefinition, ADefinitionNamingMoreThanATableIsRefused) {
  for (const char* source : {"TEMP_DT_PRINT; DROP TABLE TEMP_DT", "x]", "", "a b"}) {
    printdb::StoredReport r = sample();
    r.recordSource = source;
    EXPECT_THROW(printdb::FromDefinition(printdb::ToDefinition(r)), printdb::Error) << source;
  }
  printdb::StoredReport r = sample();
  r.orderBy = {"S_CODE DESC"};
  EXPECT_THROW(printdb::FromDefinition(printdb::ToDefinition(r)), printdb::Error);
  // Text that is not JSON must also surface as printdb::Error, so callers have one type to catch.
  EXPECT_THROW(printdb::FromDefinition("{not json"), printdb::Error);
}

TEST(PrintDbFileReports, InstallKeepsWhatTheFileHoldsUnlessReplacing) {
  test::PrintDbFile f;
  db::Connection cn;
  cn.Open(printdb::ConnectionString(f.path(), f.password()));
  // The result lists the reports that were written, not those that were offered.
  EXPECT_EQ(printdb::InstallReports(cn, only(sample())), std::vector<std::string>{"DAILY"});
  printdb::StoredReport changed = sample();
  changed.layout.setCaption("Changed");
  // DAILY is already in the file and replacing is off, so nothing is written and the list is
  // empty.
  EXPECT_TRUE(printdb::InstallReports(cn, only(std::move(changed))).empty());
  EXPECT_EQ(printdb::LoadReport(cn, "daily")->layout.caption(), "Daily list") << "names compare without case";
  // Filled anew because the earlier call moved its contents away.
  changed = sample();
  changed.layout.setCaption("Changed");
  EXPECT_EQ(printdb::InstallReports(cn, only(std::move(changed)), true), std::vector<std::string>{"DAILY"});
  EXPECT_EQ(printdb::LoadReport(cn, "DAILY")->layout.caption(), "Changed");
  EXPECT_FALSE(printdb::LoadReport(cn, "NOPE").has_value());
  cn.Close();
}

TEST(PrintDbFileReports, TheFourteenReportsAreWrittenOnceAndAllDraw) {
  test::PrintDbFile f;
  f.addRow(1, "HAEMOGLOBIN", "13.5", "g/dL", "13.0 - 17.0", "Colorimetric");
  // Comparing with the full list checks the order of the names as well.
  EXPECT_EQ(reports::InstallPrintDbReports(f.path(), f.password()), reports::PrintDbReportNames());
  EXPECT_TRUE(reports::InstallPrintDbReports(f.path(), f.password()).empty()) << "an upgraded file is left alone";
  for (const auto& name : reports::PrintDbReportNames()) {
    SCOPED_TRACE(name);
    const auto texts = printedTexts(f, name);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "HAEMOGLOBIN"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "MR. ARUN KUMAR"), texts.end());
    // rfind() with position 0 can match only at the start, so this is a prefix test: REPORT15 and
    // longer names beginning with it count.
    const bool header = name.rfind("REPORT15", 0) == 0;
    // Comparing two booleans checks both directions: the laboratory's name must be on the REPORT15
    // forms and must be missing from the others. The method below is checked in the same way, by
    // _M in the name.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "CITY PATHOLOGY CENTRE") != texts.end(), header);
    const bool method = name.find("_M") != std::string::npos;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Colorimetric") != texts.end(), method);
  }
}

// The rows go in as 2, then 1, so printing FIRST before SECOND proves that the report's own order
// is applied and not the order of insertion.
TEST(PrintDbApplication, PrinterPositionsMarginsAndRows) {
  test::PrintDbFile f;
  f.addRow(2, "SECOND", "", "", "");
  f.addRow(1, "FIRST", "", "", "");
  {
    db::Connection cn;
    cn.Open(printdb::ConnectionString(f.path(), f.password()));
    printdb::InstallReports(cn, only(sample()));
    cn.Close();
  }
  // A fixed list makes the positions known on any machine: 0 is A and 1 is B.
  printers::testing::setList(std::vector<std::string>{"A", "B"}, "A");
  std::vector<std::pair<std::string, report::PageModel>> jobs;
  printdb::testing::capturePrints([&](const report::PageModel& m, const std::string& d) {
    // Keeps a copy of the pages, because they are examined after the application has quit.
    jobs.emplace_back(d, m);
    return true;
  });
  printdb::Application app;
  EXPECT_FALSE(app.OpenReport("DAILY")) << "no database yet";
  EXPECT_EQ(app.lastError(), "no print database is open");
  ASSERT_TRUE(app.OpenCurrentDatabase(f.path(), f.password()));
  EXPECT_EQ(app.printerCount(), 2);
  app.SetPrinter(1);
  app.SetPrinter(7);  // out of range: keeps B
  app.SetLeftMargin(100);
  EXPECT_TRUE(app.OpenReport("daily"));
  // The failed call must not print anything either; the count of one job below covers that.
  EXPECT_FALSE(app.OpenReport("WEEKLY"));
  EXPECT_EQ(app.lastError(), "the print database has no report WEEKLY");
  app.Quit();
  printdb::testing::capturePrints({});
  // Gives up the fixed list, so later tests do not see printers A and B.
  printers::testing::setList(std::nullopt);

  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].first, "B");
  const report::Page& p = jobs[0].second.pages[0];
  EXPECT_EQ(p.first("HEAD")->text, "MR. ARUN KUMAR") << "a header field shows the first row";
  // HEAD stands at 0 in the layout, and the left margin of 100 set on the application moves it to
  // 100.
  EXPECT_EQ(p.first("HEAD")->rect.left, 100);
  EXPECT_EQ(p.first("HEAD")->rect.top, 1000) << "a margin never set stays the report's";
  const auto d1 = p.named("D1");
  ASSERT_EQ(d1.size(), 2u);
  EXPECT_EQ(d1[0]->text, "FIRST");
  EXPECT_EQ(d1[1]->text, "SECOND");
  // The first row has S_CODE 1, and the format 0.00 of D2 turns it into 1.00.
  EXPECT_EQ(p.first("D2")->text, "1.00");
}

// Runs the built program itself, so it checks that --init installs the reports, which the tests
// above do by calling the functions directly.
TEST(PrintDbFileReports, InitGivesTheNewKeyedPrintDatabaseItsReports) {
  QTemporaryDir dir;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Configuration and home folder both lie in the temporary folder, which keeps the run away from
  // the settings of whoever runs the tests. The offscreen platform lets a Qt program start without
  // a display.
  env.insert("TORVAN_CONFIG", dir.filePath("config"));
  env.insert("TORVAN_DATABASE_PASSWORD", "init-test-key");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.start(TORVANLAB_BIN, {"--home", dir.filePath("lab"), "--init", "--admin", "ADMIN"});
  ASSERT_TRUE(p.waitForStarted(5000));
  // The administrator's password is passed on standard input; closing the channel afterwards gives
  // end of input, so the program cannot wait for more.
  p.write("admin-pass\n");
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  db::Connection cn;
  // Keyed with the database password, like the data file.
  const std::string file = dir.filePath("lab/TORVANP.mdb").toStdString();
  EXPECT_EQ(db::CheckFile(file, "init-test-key"), db::FileState::Opens);
  EXPECT_FALSE(db::FileOpensWith(file, ""));
  cn.Open(printdb::ConnectionString(file, "init-test-key"));
  EXPECT_EQ(printdb::ReportNames(cn).size(), 14u);
  cn.Close();
  // There is no PrintDbFile here to do this: the pooled connection is closed before dir is
  // removed.
  db::pool::CloseIdle();
}
