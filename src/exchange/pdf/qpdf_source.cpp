// The PDF source over qpdf: the content stream is tokenised by the
// library and every operator is handed on with its operands, so the
// conversion keeps the matrix stack and the path rules itself.
#include <cmath>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "exchange/pdf/pdf_source.h"
#include "foundation/texts.h"

namespace zarn {

namespace {

// Form XObjects nest at most this deep; deeper ones (and forms that call
// themselves) are not painted.
constexpr int kMaxFormDepth = 12;

// Collects operands until an operator arrives, as PDF writes them in front of it, then hands both
// on. One player reads one content stream. A form gets a player of its own that shares the
// handler, the text flag and the set of open forms by reference, so these must outlive it.
class ContentPlayer : public QPDFObjectHandle::ParserCallbacks {
 public:
  ContentPlayer(IPdfContentHandler& h, QPDFObjectHandle resources, bool& text, int depth,
                std::set<QPDFObjGen>& open)
      : h_(h), resources_(resources), text_(text), depth_(depth), open_(open) {}

  void handleObject(QPDFObjectHandle obj) override {
    if (!obj.isOperator()) {
      operands_.push_back(obj);
      return;
    }
    Operator(obj.getOperatorValue());
    // Cleared after unknown operators and unusable operands too, so that leftovers never reach the
    // next operator.
    operands_.clear();
  }
  void handleEOF() override {}

 private:
  // The last n operands as numbers; false when there are fewer or one is
  // not a finite number.
  bool Numbers(size_t n, double* v) {
    // Surplus operands in front are ignored: "9 1 2 m" moves to (1, 2). On false v may be partly
    // filled, so callers use it only on true.
    if (operands_.size() < n) return false;
    const size_t first = operands_.size() - n;
    for (size_t k = 0; k < n; ++k) {
      QPDFObjectHandle o = operands_[first + k];
      if (!o.isNumber()) return false;
      v[k] = o.getNumericValue();
      if (!std::isfinite(v[k])) return false;
    }
    return true;
  }

  // An operator whose operands are missing or unusable is dropped and the parse goes on; operators
  // not named here have no effect. Form matrices and coordinates are passed on unchanged, as the
  // handler keeps the matrix stack.
  void Operator(const std::string& op) {
    double v[6];
    if (op == "q") h_.SaveGraphicsState();
    else if (op == "Q") h_.RestoreGraphicsState();
    else if (op == "cm") {
      if (Numbers(6, v)) h_.MultiplyMatrix(TPdfMatrix{v[0], v[1], v[2], v[3], v[4], v[5]});
    } else if (op == "m") {
      if (Numbers(2, v)) h_.MoveTo(v[0], v[1]);
    } else if (op == "l") {
      if (Numbers(2, v)) h_.LineTo(v[0], v[1]);
    } else if (op == "c") {
      if (Numbers(6, v)) h_.BezierTo(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (op == "v") {
      if (Numbers(4, v)) h_.BezierFromCurrent(v[0], v[1], v[2], v[3]);
    } else if (op == "y") {
      if (Numbers(4, v)) h_.BezierToEnd(v[0], v[1], v[2], v[3]);
    } else if (op == "re") {
      if (Numbers(4, v)) h_.Rectangle(v[0], v[1], v[2], v[3]);
    } else if (op == "h") h_.ClosePath(kPdfClose);
    else if (op == "s") h_.ClosePath(kPdfCloseStroke);
    else if (op == "b") h_.ClosePath(kPdfCloseFillStroke);
    else if (op == "b*") h_.ClosePath(kPdfCloseFillStrokeEvenOdd);
    else if (op == "S") h_.ClosePath(kPdfStroke);
    else if (op == "f" || op == "F") h_.ClosePath(kPdfFill);
    else if (op == "f*") h_.ClosePath(kPdfFillEvenOdd);
    else if (op == "B") h_.ClosePath(kPdfFillStroke);
    else if (op == "B*") h_.ClosePath(kPdfFillStrokeEvenOdd);
    else if (op == "n") h_.ClosePath(kPdfEndPath);
    else if (op == "W" || op == "W*") h_.ClipPath();
    else if (op == "BT" || op == "Tj" || op == "TJ" || op == "'" || op == "\"") text_ = true;
    else if (op == "Do") Form();
  }

  // A form XObject is played in place: save, its matrix, its content,
  // restore.
  void Form() {
    if (operands_.empty() || !operands_.back().isName() || !resources_.isDictionary()) return;
    QPDFObjectHandle xobjects = resources_.getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    QPDFObjectHandle form = xobjects.getKey(operands_.back().getName());
    if (!form.isStream()) return;
    QPDFObjectHandle dict = form.getDict();
    // Images are XObjects too and end here; only forms are played.
    if (!dict.getKey("/Subtype").isNameAndEquals("/Form")) return;
    // open_ holds the forms being played at this moment, not those already finished, so a form may
    // be painted many times but not inside itself. The page has depth 0, which allows twelve forms
    // inside one another.
    if (depth_ >= kMaxFormDepth || open_.count(form.getObjGen())) return;
    // Every early return lies above this line, so save and restore stay paired. Only an exception
    // skips the restore, and that ends the whole ParseContent.
    h_.SaveGraphicsState();
    QPDFObjectHandle matrix = dict.getKey("/Matrix");
    // A missing or malformed matrix counts as the identity: the form is still played, just without
    // a MultiplyMatrix.
    if (matrix.isArray() && matrix.getArrayNItems() == 6) {
      double m[6];
      bool ok = true;
      for (int i = 0; i < 6; ++i) {
        QPDFObjectHandle n = matrix.getArrayItem(i);
        ok = ok && n.isNumber() && std::isfinite(m[i] = n.getNumericValue());
      }
      if (ok) h_.MultiplyMatrix(TPdfMatrix{m[0], m[1], m[2], m[3], m[4], m[5]});
    }
    // A form without resources of its own looks its names up in those of the content that calls
    // it.
    QPDFObjectHandle resources = dict.getKey("/Resources");
    open_.insert(form.getObjGen());
    ContentPlayer inner(h_, resources.isDictionary() ? resources : resources_, text_, depth_ + 1, open_);
    form.parseAsContents(&inner);
    // Without this a second "Do" of the same form later on the page would be taken for a form
    // calling itself.
    open_.erase(form.getObjGen());
    h_.RestoreGraphicsState();
  }

  IPdfContentHandler& h_;
  QPDFObjectHandle resources_;
  // Refers to the flag of the source, so text inside a form counts as text of the page.
  bool& text_;
  int depth_;
  std::set<QPDFObjGen>& open_;
  std::vector<QPDFObjectHandle> operands_;
};

// qpdf reports failure by exceptions. The methods that read the document run inside Guard, which
// turns these into a message and false, so callers of the interface need no try block.
class QpdfSource : public IPdfSource {
 public:
  bool Open(const std::string& file) override {
    return Guard([&] {
      pdf_ = std::make_unique<QPDF>();
      // Keeps qpdf from printing warnings; they are still collected for Warnings(). It has to
      // precede processFile, where damage may already be repaired.
      pdf_->setSuppressWarnings(true);
      pdf_->processFile(file.c_str());
      pages_ = QPDFPageDocumentHelper(*pdf_).getAllPages();
    });
  }

  int Version() override {
    int v = 0;
    if (!pdf_) return 0;
    Guard([&] {
      const std::string s = pdf_->getPDFVersion();
      const size_t dot = s.find('.');
      if (dot == std::string::npos || dot == 0 || dot + 1 >= s.size()) return;
      const int major = std::atoi(s.substr(0, dot).c_str()), minor = std::atoi(s.substr(dot + 1).c_str());
      // "1.4" gives 10 * 1 + 4 = 14. A minor number of two digits would run into the next major
      // one, so "1.10" gives 0, as unreadable text does.
      if (major >= 0 && major < 100 && minor >= 0 && minor < 10) v = 10 * major + minor;
    });
    return v;
  }

  int PageCount() override { return int(pages_.size()); }

  // The local box starts at zero, so on failure width and height are both set to 0.
  bool PageSize(int page, double& width, double& height) override {
    TPdfBox box;
    bool ok = false;
    Guard([&] { ok = Box(Page(page).getMediaBox(), box); });
    width = box.x2 - box.x1;
    height = box.y2 - box.y1;
    return ok;
  }

  // On failure the caller's box keeps its old values.
  bool PageBox(int page, TPdfBox& box) override {
    bool ok = false;
    Guard([&] { ok = Box(Page(page).getCropBox(), box); });
    return ok;
  }

  std::string DocInfo(const std::string& key) override {
    std::string value;
    if (!pdf_) return value;
    Guard([&] {
      // The key comes without the slash that PDF names carry: "Author" is looked up as "/Author".
      // An entry that is not a string counts as missing.
      QPDFObjectHandle info = pdf_->getTrailer().getKey("/Info");
      if (!info.isDictionary()) return;
      QPDFObjectHandle entry = info.getKey("/" + key);
      if (entry.isString()) value = entry.getUTF8Value();
    });
    return value;
  }

  bool ParseContent(int page, IPdfContentHandler& handler) override {
    // Reset before the page is looked up, so a failed parse does not leave the answer of an
    // earlier page.
    text_ = false;
    return Guard(
        [&] {
          QPDFPageObjectHelper p = Page(page);
          std::set<QPDFObjGen> open;
          // The resources may be inherited from the page tree, which getAttribute follows. The set
          // of open forms starts empty for each parse.
          ContentPlayer player(handler, p.getAttribute("/Resources", false), text_, 0, open);
          p.parseContents(&player);
        },
        &handler);
  }

  bool PageHoldsText() override { return text_; }

  std::vector<std::string> Warnings() override {
    std::vector<std::string> out;
    if (!pdf_) return out;
    for (const QPDFExc& w : pdf_->getWarnings()) out.push_back(w.what());
    return out;
  }

 private:
  // True means only that nothing was thrown. A method whose result can also be unusable, such as
  // PageSize, keeps its own flag beside it.
  template <typename F>
  bool Guard(F f, IPdfContentHandler* handler = nullptr) {
    try {
      f();
      return true;
    } catch (const std::exception& e) {
      Report(e.what(), handler);
    } catch (...) {
      Report(GetText(10075, -39), handler);
    }
    return false;
  }

  // The handler takes precedence over the sink; with neither, the message is dropped.
  void Report(const std::string& message, IPdfContentHandler* handler) {
    if (handler) handler->Error(message);
    else if (ErrorSink) ErrorSink(message);
  }

  // Pages count from 1, so page 1 is pages_[0]. It throws for a bad page or an unopened file and
  // must therefore be called inside Guard.
  QPDFPageObjectHelper Page(int page) {
    if (!pdf_ || page < 1 || size_t(page) > pages_.size()) throw std::runtime_error(GetText(10076, -39));
    return pages_[size_t(page - 1)];
  }

  // PDF allows any two opposite corners, so they are sorted: [612 792 0 0] becomes 0, 0, 612, 792.
  // The box is written only once all four numbers are good.
  static bool Box(QPDFObjectHandle array, TPdfBox& box) {
    if (!array.isArray() || array.getArrayNItems() != 4) return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
      QPDFObjectHandle n = array.getArrayItem(i);
      if (!n.isNumber()) return false;
      v[i] = n.getNumericValue();
      if (!std::isfinite(v[i])) return false;
    }
    box = TPdfBox{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
    return true;
  }

  std::unique_ptr<QPDF> pdf_;
  // Handles into the document held by pdf_; declared after it, they are destroyed first.
  std::vector<QPDFPageObjectHelper> pages_;
  bool text_ = false;
};

}  // namespace

std::unique_ptr<IPdfSource> NewQpdfSource() { return std::make_unique<QpdfSource>(); }

}  // namespace zarn
