/*
 * Turns a stored report into compact JSON text and back. ToDefinition walks the layout's five
 * bands and their controls, and FromDefinition rebuilds the same structure through matching
 * helpers for fonts and controls. The two directions share their key names and the order inside
 * arrays, so a change to one needs the same change in the other. When reading, many missing values
 * fall back to defaults, while an unknown format or control kind, a bad table or column name or a
 * missing frame throws Error.
 */
#include <QBuffer>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/printdb/printdb.h"

namespace tv::printdb {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
// A missing key or a value that is not a string gives an empty string.
std::string s(const QJsonValue& v) { return v.toString().toStdString(); }

// Accepts 1 to 64 letters, digits or underscores. The names end up between square brackets in SQL
// text, where they cannot be bound as parameters, so a space or a closing bracket is refused.
bool plainName(const std::string& n) {
  if (n.empty() || n.size() > 64) return false;
  // Read as unsigned char because isalnum is undefined for negative values, which a plain char can
  // hold for bytes above 127.
  for (unsigned char c : n)
    if (!(std::isalnum(c) || c == '_')) return false;
  return true;
}

const char* kindName(report::ControlKind k) {
  switch (k) {
    case report::ControlKind::Label: return "label";
    case report::ControlKind::Field: return "field";
    case report::ControlKind::Image: return "image";
    case report::ControlKind::Line: return "line";
    case report::ControlKind::Box: return "box";
  }
  return "label";
}

// The reverse of kindName and tied to its words: a new kind needs an entry in both. An unknown
// word throws instead of passing as a label.
report::ControlKind kindOf(const std::string& k) {
  if (k == "label") return report::ControlKind::Label;
  if (k == "field") return report::ControlKind::Field;
  if (k == "image") return report::ControlKind::Image;
  if (k == "line") return report::ControlKind::Line;
  if (k == "box") return report::ControlKind::Box;
  throw Error("unknown control kind " + k);
}

QJsonObject fontJson(const report::Font& f) {
  return {{"name", q(f.name)}, {"size", f.size}, {"bold", f.bold}, {"italic", f.italic}, {"underline", f.underline}};
}
report::Font fontOf(const QJsonObject& o) {
  report::Font f;
  f.name = s(o["name"]);
  f.size = o["size"].toDouble();
  f.bold = o["bold"].toBool();
  f.italic = o["italic"].toBool();
  f.underline = o["underline"].toBool();
  return f;
}

QJsonObject controlJson(const report::Control& c) {
  QJsonObject o{{"name", q(c.name)},
                {"kind", kindName(c.kind)},
                {"rect", QJsonArray{c.rect.left, c.rect.top, c.rect.width, c.rect.height}},
                {"visible", c.visible},
                {"font", fontJson(c.font)},
                {"align", int(c.align)},
                {"color", qint64(c.color)},
                {"grow", c.canGrow},
                {"tokens", c.pageTokens},
                {"lineWidth", c.lineWidth},
                {"sizeMode", int(c.sizeMode)}};
  // Empty texts are left out to keep the definition short. controlOf reads an absent key as an
  // empty string, so nothing is lost.
  if (!c.caption.empty()) o["caption"] = q(c.caption);
  if (!c.dataField.empty()) o["field"] = q(c.dataField);
  if (!c.dataFormat.empty()) o["format"] = q(c.dataFormat);
  if (!c.boldField.empty()) o["boldWhen"] = q(c.boldField);
  // JSON has no binary type, so the picture is written as PNG into memory and stored as base64
  // text.
  if (!c.picture.isNull()) {
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    c.picture.save(&buf, "PNG");
    o["picture"] = QString::fromLatin1(png.toBase64());
  }
  return o;
}

report::Control controlOf(const QJsonObject& o) {
  report::Control c;
  c.name = s(o["name"]);
  c.kind = kindOf(s(o["kind"]));
  const QJsonArray r = o["rect"].toArray();
  // The name is read first so that this message can tell which control is at fault. The four
  // numbers are left, top, width and height, by position.
  if (r.size() != 4) throw Error("control " + c.name + " has no frame");
  c.rect = {r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()};
  c.visible = o["visible"].toBool(true);
  c.font = fontOf(o["font"].toObject());
  const int align = o["align"].toInt();
  // The range is checked before the cast, so a stored 3 becomes Left and not a value outside the
  // enum.
  c.align = align >= 0 && align <= 2 ? report::Align(align) : report::Align::Left;
  // Read as 64 bits, as it was written: toInt() would give 0 for a number above 2147483647.
  c.color = report::Rgb(o["color"].toInteger());
  c.canGrow = o["grow"].toBool();
  c.pageTokens = o["tokens"].toBool();
  c.lineWidth = o["lineWidth"].toInt(15);
  // An absent key takes the default given here, and a number outside 0 to 2 is caught on the next
  // line; both end as Stretch.
  const int mode = o["sizeMode"].toInt(int(report::SizeMode::Stretch));
  c.sizeMode = mode >= 0 && mode <= 2 ? report::SizeMode(mode) : report::SizeMode::Stretch;
  c.caption = s(o["caption"]);
  c.dataField = s(o["field"]);
  c.dataFormat = s(o["format"]);
  c.boldField = s(o["boldWhen"]);
  if (o.contains("picture")) c.picture.loadFromData(QByteArray::fromBase64(o["picture"].toString().toLatin1()), "PNG");
  return c;
}

}  // namespace

std::string ToDefinition(const StoredReport& r) {
  const report::ReportLayout& l = r.layout;
  QJsonArray bands;
  // A band's place in the array is its kind: kind 1 is written first, and FromDefinition reads it
  // back from index 0.
  for (int k = 1; k <= 5; ++k) {
    const report::Band& b = l.band(report::BandKind(k));
    QJsonArray controls;
    for (const auto& c : b.controls()) controls.append(controlJson(c));
    bands.append(QJsonObject{{"name", q(b.name())}, {"height", b.height()}, {"visible", b.visible()},
                             {"controls", controls}});
  }
  QJsonArray order;
  for (const auto& c : r.orderBy) order.append(q(c));
  QJsonObject paper;
  // A standard size is kept by its id. A custom one has no id that would tell its size, so its
  // width and height are stored in millimetres.
  if (l.paperSize().id() != QPageSize::Custom) {
    paper["id"] = int(l.paperSize().id());
  } else {
    const QSizeF mm = l.paperSize().size(QPageSize::Millimeter);
    paper["widthMm"] = mm.width();
    paper["heightMm"] = mm.height();
  }
  QJsonObject o{{"format", 1},
                {"name", q(l.name())},
                {"caption", q(l.caption())},
                {"recordSource", q(r.recordSource)},
                {"orderBy", order},
                {"reportWidth", l.reportWidth()},
                {"defaultFont", fontJson(l.defaultFont())},
                {"margins", QJsonArray{l.topMargin(), l.bottomMargin(), l.leftMargin(), l.rightMargin()}},
                {"paper", paper},
                {"bands", bands}};
  return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

StoredReport FromDefinition(const std::string& text) {
  QJsonParseError pe{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &pe);
  if (doc.isNull() || !doc.isObject()) throw Error("the report definition does not read: " + pe.errorString().toStdString());
  const QJsonObject o = doc.object();
  // A missing format reads as 0 and is refused as well. ToDefinition writes 1, so the two numbers
  // have to change together.
  if (o["format"].toInt() != 1) throw Error("the report definition has an unknown format");
  StoredReport r;
  r.layout = report::ReportLayout(s(o["name"]));
  report::ReportLayout& l = r.layout;
  r.recordSource = s(o["recordSource"]);
  // Checked on reading because PrintReport builds its SELECT from this name and from the order
  // columns below.
  if (!plainName(r.recordSource)) throw Error("the record source of " + l.name() + " is not a table name");
  for (const auto& c : o["orderBy"].toArray()) {
    r.orderBy.push_back(s(c));
    if (!plainName(r.orderBy.back())) throw Error("an order column of " + l.name() + " is not a column name");
  }
  l.setCaption(s(o["caption"]));
  l.setReportWidth(o["reportWidth"].toInt());
  const report::Font df = fontOf(o["defaultFont"].toObject());
  l.setDefaultFont(df.name, df.size);
  const QJsonArray m = o["margins"].toArray();
  // Any other count leaves the layout's own margins. The order is top, bottom, left, right, as
  // ToDefinition writes it.
  if (m.size() == 4) {
    l.setTopMargin(m[0].toInt());
    l.setBottomMargin(m[1].toInt());
    l.setLeftMargin(m[2].toInt());
    l.setRightMargin(m[3].toInt());
  }
  const QJsonObject paper = o["paper"].toObject();
  // The id wins when present. With neither an id nor a width, the layout keeps the paper size it
  // was created with.
  if (paper.contains("id"))
    l.setPaperSize(QPageSize(QPageSize::PageSizeId(paper["id"].toInt())));
  else if (paper.contains("widthMm"))
    l.setPaperSize(QPageSize(QSizeF(paper["widthMm"].toDouble(), paper["heightMm"].toDouble()), QPageSize::Millimeter));
  const QJsonArray bands = o["bands"].toArray();
  // Bounded by the five kinds and by the array: with three bands in the text, kinds 4 and 5 stay
  // as the layout made them, and a sixth is ignored.
  for (int k = 1; k <= 5 && k <= bands.size(); ++k) {
    const QJsonObject b = bands[k - 1].toObject();
    report::Band& band = l.band(report::BandKind(k));
    band.setName(s(b["name"]));
    band.setHeight(b["height"].toInt());
    band.setVisible(b["visible"].toBool(true));
    // A control that cannot be read throws out of the whole function, so the caller gets no
    // half-filled report.
    for (const auto& c : b["controls"].toArray()) band.add(report::Def(controlOf(c.toObject())));
  }
  return r;
}

}  // namespace tv::printdb
