// Numbers typed key by key into the inspector's editors, bound to their properties the way the
// inspector binds them: the text being typed is never rewritten by the echo of its own
// keystrokes, and once editing ends the property holds the number typed with every digit
// (rounded only to its own precision) and the field shows it. A number means what it says in
// every locale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <glm/vec3.hpp>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animation/ui_animation_widget.h"
#include "properties/double_property.h"
#include "properties/int_property.h"
#include "properties/property.h"
#include "properties/range_property.h"
#include "properties/vec3_property.h"
#include "widgets/double_edit.h"
#include "widgets/filter_dialog.h"
#include "widgets/inspectable_item.h"
#include "widgets/inspector.h"
#include "widgets/int_edit.h"
#include "widgets/slider.h"
#include "widgets/ui_filter_dialog.h"
#include "widgets/vec3_edit.h"

namespace {

// An inspector page with one form and a second field to move the focus to.
class FormItem : public InspectableItem {
 public:
  FormItem() : form_(new QFormLayout()), elsewhere_(new QLineEdit()) {
    auto* holder = new QWidget();
    holder->setLayout(form_);
    GetLayout()->addWidget(holder);
    GetLayout()->addWidget(elsewhere_);
  }
  std::string GetName() const override { return "Form"; }
  QFormLayout& form() { return *form_; }
  QLineEdit* elsewhere() const { return elsewhere_; }

 private:
  QFormLayout* form_;
  QLineEdit* elsewhere_;
};

// One kind of editor: its property, the field typed into, and the value the property holds.
struct Editor {
  const char* name;
  std::function<std::unique_ptr<Property>()> make;
  std::function<QWidget*(QWidget* row)> field;
  std::function<double(const Property&)> held;
  // What the property keeps of a number: the number at its own precision.
  std::function<double(double)> kept;
  bool whole = false;  // a field of whole numbers
  // A number field outside the inspector, with no property: puts it in the form and returns
  // it; what it holds is its own value.
  std::function<QWidget*(QFormLayout&)> place = {};
  // The text the field shows for a value, in a locale with the given decimal separator.
  std::function<QString(double, QChar)> written = [](double value, QChar decimal) {
    return QString::number(value).replace('.', decimal);
  };
};

double FiveDecimals(double value) { return QString::number(value, 'f', 5).toDouble(); }

const Editor kDouble{
    "DoubleEdit", [] { return std::make_unique<DoubleProperty>("Radius", 1.0); },
    [](QWidget* row) { return row; },
    [](const Property& p) { return static_cast<const DoubleProperty&>(p).Get(); },
    [](double value) { return value; }};
const Editor kVector{
    "Vec3Edit",
    [] { return std::make_unique<Vec3Property>("Position", glm::vec3(1, 2, 3)); },
    [](QWidget* row) { return static_cast<QWidget*>(static_cast<Vec3Edit*>(row)->GetY()); },
    [](const Property& p) {
      const glm::vec3 v = static_cast<const Vec3Property&>(p).Get();
      // The other components stay as they were.
      return v.x == 1.0f && v.z == 3.0f ? static_cast<double>(v.y) : -1.0;
    },
    [](double value) { return static_cast<double>(static_cast<float>(value)); }};
const Editor kSlider{
    "Slider", [] { return std::make_unique<RangeProperty>("Roughness", 0.0, 1.0, 0.5, 0.01); },
    [](QWidget* row) { return static_cast<QWidget*>(static_cast<Slider*>(row)->GetSpinBox()); },
    [](const Property& p) { return static_cast<const RangeProperty&>(p).Get(); },
    [](double value) { return value; }};
const Editor kInt{
    "IntEdit", [] { return std::make_unique<IntProperty>("Count", false, 3); },
    [](QWidget* row) { return row; },
    [](const Property& p) { return static_cast<double>(static_cast<const IntProperty&>(p).Get()); },
    [](double value) { return value; },
    true};

// The spin boxes outside the inspector, over a range (and for a real number, decimals) wide
// enough that only the reading of the text decides what they take.
QWidget* Widened(QAbstractSpinBox* box, QFormLayout& form) {
  if (auto* real = qobject_cast<QDoubleSpinBox*>(box)) {
    real->setRange(-1e6, 1e6);
    real->setDecimals(5);
  }
  if (auto* whole = qobject_cast<QSpinBox*>(box)) whole->setRange(-1000000, 1000000);
  box->setEnabled(true);
  form.addRow(box);
  return box;
}
double SpinBoxValue(QWidget* field) {
  if (auto* real = qobject_cast<QDoubleSpinBox*>(field)) return real->value();
  return static_cast<QSpinBox*>(field)->value();
}
const Editor kFilterWeight{
    "filter weight", nullptr, [](QWidget* field) { return field; }, nullptr,
    [](double value) { return value; }, false,
    [](QFormLayout& form) {
      FilterDialog dialog;
      return Widened(dialog.GetForm().a_spinbox, form);
    },
    [](double value, QChar decimal) {
      return QString::number(value, 'f', 5).replace('.', decimal);
    }};
const Editor kFilterIterations{
    "filter iterations", nullptr, [](QWidget* field) { return field; }, nullptr,
    [](double value) { return value; }, true, [](QFormLayout& form) {
      FilterDialog dialog;
      return Widened(dialog.GetForm().it_spinbox, form);
    }};
const Editor kFrame{
    "animation frame", nullptr, [](QWidget* field) { return field; }, nullptr,
    [](double value) { return value; }, true, [](QFormLayout& form) {
      QWidget panel;
      Ui_AnimationWidget ui;
      ui.setupUi(&panel);
      return Widened(ui.frame_display, form);
    }};

// Every number field, with its value before an edit: 1, the vector's Y 2, the slider 0.5, the
// integer 3, the filter's weight 0.5 and iterations 1, the first frame 0.
const std::pair<const Editor*, double> kEditorsWithValues[] = {
    {&kDouble, 1.0},       {&kVector, 2.0},           {&kSlider, 0.5}, {&kInt, 3.0},
    {&kFilterWeight, 0.5}, {&kFilterIterations, 1.0}, {&kFrame, 0.0}};

// The default locale is put back however a test ends.
struct DefaultLocaleKept {
  QLocale saved;
  ~DefaultLocaleKept() { QLocale::setDefault(saved); }
};

struct Case {
  const Editor* editor;
  const char* typed;
  const char* shown;  // the field once editing ended
};

const Case kCases[] = {
    {&kDouble, "12345.6789", "12345.6789"},
    {&kDouble, "1234.56789", "1234.56789"},
    {&kDouble, "-123456789.123", "-123456789.123"},
    {&kDouble, "2.", "2"},
    // A component is a float: 12345.6789 is kept as 12345.6787109375.
    {&kVector, "12345.6789", "12345.67871"},
    {&kVector, "1234.56789", "1234.56787"},
    {&kVector, "-123456789.123", "-123456792"},
    {&kSlider, "12345.6789", "12345.6789"},
    {&kSlider, "1234.56789", "1234.56789"},
    {&kSlider, "-123456789.123", "-123456789.123"},
    {&kInt, "12345", "12345"},
    {&kInt, "-123456789", "-123456789"},
    {&kInt, "-0", "0"},
    {&kInt, "007", "7"},
};

// The typed text's own number: what the property must hold in the end.
double TypedNumber(const char* typed) { return QString(typed).toDouble(); }

QString FieldText(QWidget* field) {
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) return spin->text();
  return static_cast<QLineEdit*>(field)->text();
}

// Selects the field's text and types `text` over it key by key; a character beyond ASCII comes
// as the text of a key Qt has no name for.
void TypeOver(QWidget* field, const QString& text) {
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// How the user ends an edit.
enum class EditEnd { kReturn, kTab, kClickAway };

class TypedNumbersTest : public ::testing::TestWithParam<EditEnd> {
 protected:

  void TearDown() override {
    item_.reset();
    property_.reset();
  }

  // Binds a fresh property and editor through the inspector, shows the page and puts the focus
  // in the field.
  QWidget* Bind(const Editor& editor) {
    item_.reset();
    property_.reset();
    item_ = std::make_unique<FormItem>();
    QWidget* field = nullptr;
    if (editor.place) {
      field = editor.place(item_->form());
    } else {
      property_ = editor.make();
      Inspector::AddProperty(item_->form(), property_.get(), *item_);
      field = editor.field(item_->form().itemAt(0, QFormLayout::FieldRole)->widget());
    }
    QWidget* page = item_->GetWidget();
    page->show();
    // Without a window manager the X focus may sit elsewhere; Qt's own active window decides
    // where focus events go.
    QApplication::setActiveWindow(page);
    field->setFocus();
    return field;
  }

  // Ends the edit as the user would: Return, Tab, or a click in another field.
  void FinishEditing(QWidget* field) {
    switch (GetParam()) {
      case EditEnd::kReturn:
        QTest::keyClick(field, Qt::Key_Return);
        break;
      case EditEnd::kTab:
        QTest::keyClick(field, Qt::Key_Tab);
        break;
      case EditEnd::kClickAway:
        QTest::mouseClick(item_->elsewhere(), Qt::LeftButton);
        break;
    }
    ASSERT_EQ(field->hasFocus(), GetParam() == EditEnd::kReturn);
  }

  // What the field's property holds, or the field itself where it has none.
  double Held(const Editor& editor, QWidget* field) const {
    return property_ ? editor.held(*property_) : SpinBoxValue(field);
  }

  std::unique_ptr<Property> property_;
  std::unique_ptr<FormItem> item_;
};

TEST_P(TypedNumbersTest, ThePropertyHoldsTheNumberTypedKeyByKey) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.editor->name) + " typing " + c.typed);
    QWidget* field = Bind(*c.editor);
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    const QString typed(c.typed);
    for (int i = 0; i < typed.size(); ++i) {
      QTest::keyClicks(field, typed.mid(i, 1));
      // Each keystroke reaches the property; its echo leaves the text alone.
      ASSERT_EQ(FieldText(field), typed.left(i + 1));
    }
    FinishEditing(field);
    EXPECT_EQ(c.editor->held(*property_), c.editor->kept(TypedNumber(c.typed)));
    EXPECT_EQ(FieldText(field), QString(c.shown));
  }
}

// The typed text read straight at T's precision, as the scene file's reader reads it.
template <typename T>
T ReadAt(const char* ascii) {
  T value{};
  const std::string text(ascii);
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Every digit typed is kept, however many there are, tiny or huge, in every locale: the
// property holds the typed number rounded once, to its own precision (a double; a float for a
// vector's component), though the field shows five decimals once the edit is over.
TEST_P(TypedNumbersTest, ATypedNumberKeepsEveryDigitAtThePropertysPrecision) {
  const char* const texts[] = {
      "1.234567",
      "0.0000001234",
      "12345.678901",
      "-0.000123456789",
      "3.14159265358979",
      "0.12345678901234567",
      "-98765.432101234567",
      // Just above the tie between the floats 1 and 1 + 2^-23: the double nearest it is the tie
      // itself, which a float rounds down to 1.
      "1.0000000596046448",
      "1.2345678901234567e30",
      "-3.4e38",
      "2.5e-30",
      "7.0000001e-8",
  };
  DefaultLocaleKept locale_guard;
  for (const char* name : {"C", "de_DE", "ar_EG"}) {
    const QLocale locale(name);
    QLocale::setDefault(locale);
    for (const char* ascii : texts) {
      // Written as the locale writes a number: its decimal separator and its digits.
      QString text;
      for (const char c : std::string(ascii)) {
        if (c == '.') {
          text += locale.decimalPoint();
        } else if (c >= '0' && c <= '9') {
          text += QChar(locale.zeroDigit().unicode() + (c - '0'));
        } else {
          text += QLatin1Char(c);
        }
      }
      for (const Editor* editor : {&kDouble, &kVector}) {
        SCOPED_TRACE(std::string(name) + " " + editor->name + " typing " + ascii);
        QWidget* field = Bind(*editor);
        TypeOver(field, text);
        ASSERT_EQ(FieldText(field), text);
        FinishEditing(field);
        const double meant = editor == &kVector ? static_cast<double>(ReadAt<float>(ascii))
                                                : ReadAt<double>(ascii);
        EXPECT_EQ(editor->held(*property_), meant);
      }
    }
  }
}

// Once editing ends the field shows what the property holds, also when the property kept
// something else than the text said (a lone "-" is 0).
TEST_P(TypedNumbersTest, TheEndOfAnEditShowsThePropertysValue) {
  for (const Editor* editor : {&kDouble, &kInt}) {
    SCOPED_TRACE(editor->name);
    QWidget* field = Bind(*editor);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "-");
    EXPECT_EQ(FieldText(field), "-");
    FinishEditing(field);
    const double held = editor->held(*property_);
    EXPECT_EQ(FieldText(field), QString::number(held));
  }
}

// A change made elsewhere (playback, a gizmo) reaches the field at once, even while the user is
// typing in it.
TEST_P(TypedNumbersTest, AChangeMadeElsewhereShowsWhileTheFieldHasFocus) {
  QWidget* field = Bind(kVector);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, "12.");
  static_cast<Vec3Property&>(*property_).Set(glm::vec3(1, 0.25f, 3));
  EXPECT_EQ(FieldText(field), "0.25");
  FinishEditing(field);
  EXPECT_EQ(static_cast<Vec3Property&>(*property_).Get(), glm::vec3(1, 0.25f, 3));
  EXPECT_EQ(FieldText(field), "0.25");

  field = Bind(kInt);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, "-4");
  static_cast<IntProperty&>(*property_).Set(99);
  EXPECT_EQ(FieldText(field), "99");
}

// Typed key by key or pasted over the whole field, in locales with a decimal comma and with a
// decimal point: a point is always a decimal point, the locale's comma is one too, and a
// separator that groups digits is never taken; a field of whole numbers takes digits with a
// sign only. A text that is not one number is refused: the property (or the field, where it has
// none) keeps the value it had before the edit (also after keystrokes on the way sent numbers)
// and the field shows it, in the locale's writing.
TEST_P(TypedNumbersTest, ANumberMeansWhatItSaysInEveryLocale) {
  constexpr double kRefused = std::numeric_limits<double>::quiet_NaN();
  struct Text {
    const char* text;
    double with_point;  // what it means where the decimal separator is a point
    double with_comma;  // ... and where it is a comma
    double whole;       // ... and in a field of whole numbers
  };
  const Text texts[] = {
      {"2.5", 2.5, 2.5, kRefused},
      {"3.75", 3.75, 3.75, kRefused},
      {"0.1", 0.1, 0.1, kRefused},
      {"-12.25", -12.25, -12.25, kRefused},
      {"1,5", kRefused, 1.5, kRefused},
      {"1.234,5", kRefused, kRefused, kRefused},
      {"1,234.5", kRefused, kRefused, kRefused},
      {"-12", -12, -12, -12},
      {"2.000", 2, 2, kRefused},
      {"2,000", kRefused, 2, kRefused},
  };
  DefaultLocaleKept locale_guard;
  for (const char* name : {"de_DE", "fr_FR", "en_US"}) {
    const QLocale locale(name);
    QLocale::setDefault(locale);
    const QChar decimal = locale.decimalPoint();
    for (const Text& t : texts) {
      for (const auto& [editor, before] : kEditorsWithValues) {
        const double meant =
            editor->whole ? t.whole : decimal == QLatin1Char(',') ? t.with_comma : t.with_point;
        for (const bool pasted : {false, true}) {
          SCOPED_TRACE(std::string(name) + " " + editor->name + (pasted ? " pasting " : " typing ") +
                       t.text);
          QWidget* field = Bind(*editor);
          ASSERT_TRUE(field->hasFocus());
          QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
          const QString text(t.text);
          if (pasted) {
            // What a paste does once it has read the clipboard, without the X server's
            // clipboard, which tests running beside this one share.
            auto* line = qobject_cast<QLineEdit*>(field);
            (line != nullptr ? line : field->findChild<QLineEdit*>())->insert(text);
          } else {
            QTest::keyClicks(field, text);
          }
          // Nothing of the text is dropped while it is entered.
          ASSERT_EQ(FieldText(field), text);
          FinishEditing(field);
          const double held = std::isnan(meant) ? before : editor->kept(meant);
          EXPECT_EQ(Held(*editor, field), held);
          EXPECT_EQ(FieldText(field), editor->written(std::isnan(meant) ? before : meant, decimal));
        }
      }
    }
  }
}

// An edit that changed nothing sends nothing: ending it with the text still the one shown for the
// value (untouched, or typed again) leaves a value with more digits than the field shows as it
// was, to the last bit.
TEST_P(TypedNumbersTest, AnEditThatChangedNothingLeavesEveryDigit) {
  struct Field {
    const Editor* editor;
    std::function<void(Property&)> set;  // gives the property more digits than shown
    std::function<bool(const Property&)> kept;
    const char* shown;
  };
  const double kRoot2 = 1.4142135623730951;
  const Field fields[] = {
      {&kDouble, [&](Property& p) { static_cast<DoubleProperty&>(p).Set(kRoot2); },
       [&](const Property& p) { return static_cast<const DoubleProperty&>(p).Get() == kRoot2; },
       "1.41421"},
      {&kVector,
       [](Property& p) { static_cast<Vec3Property&>(p).Set(glm::vec3(1, 1.4142135f, 3)); },
       [](const Property& p) {
         return static_cast<const Vec3Property&>(p).Get() == glm::vec3(1, 1.4142135f, 3);
       },
       "1.41421"},
      {&kSlider, [](Property& p) { static_cast<RangeProperty&>(p).Set(0.123456789); },
       [](const Property& p) { return static_cast<const RangeProperty&>(p).Get() == 0.123456789; },
       "0.12346"},
  };
  for (const Field& f : fields) {
    for (const bool typed_again : {false, true}) {
      SCOPED_TRACE(std::string(f.editor->name) + (typed_again ? " typed again" : " untouched"));
      QWidget* field = Bind(*f.editor);
      f.set(*property_);
      ASSERT_EQ(FieldText(field), QString(f.shown));
      if (typed_again) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, f.shown);
      }
      FinishEditing(field);
      EXPECT_TRUE(f.kept(*property_));
      EXPECT_EQ(FieldText(field), QString(f.shown));
    }
  }
}

// A spin box field and a way to set its value from elsewhere.
struct SteppedField {
  const Editor* editor;
  std::function<void(QWidget* field, Property* property, double value)> set_elsewhere;
};

void SetPropertyOrBox(QWidget* field, Property* property, double value) {
  if (auto* real = dynamic_cast<DoubleProperty*>(property)) {
    real->Set(value);
  } else if (auto* range = dynamic_cast<RangeProperty*>(property)) {
    range->Set(value);
  } else if (auto* vector = dynamic_cast<Vec3Property*>(property)) {
    vector->Set(glm::vec3(1, static_cast<float>(value), 3));
  } else if (auto* integer = dynamic_cast<IntProperty*>(property)) {
    integer->Set(static_cast<int>(value));
  } else if (auto* real_box = qobject_cast<QDoubleSpinBox*>(field)) {
    real_box->setValue(value);
  } else {
    static_cast<QSpinBox*>(field)->setValue(static_cast<int>(value));
  }
}

// Every field with arrow steps: the property's editors and the spin boxes outside the inspector.
const Editor* const kSteppedEditors[] = {&kDouble,           &kVector, &kSlider, &kFilterWeight,
                                         &kFilterIterations, &kFrame};

// An arrow step is an edit like typing: from a text that is not one number ("12," where a comma
// groups digits), the first step up puts back the last number read and the second steps from it;
// the end of the edit takes what the field shows.
TEST_P(TypedNumbersTest, AnArrowStepAfterRefusedTextIsTaken) {
  DefaultLocaleKept locale_guard;
  QLocale::setDefault(QLocale("en_US"));
  for (const Editor* editor : kSteppedEditors) {
    SCOPED_TRACE(editor->name);
    QWidget* field = Bind(*editor);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "12,");
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Up);
    const QString stepped = FieldText(field);
    const double step = static_cast<QAbstractSpinBox*>(field)->inherits("QDoubleSpinBox")
                            ? static_cast<QDoubleSpinBox*>(field)->singleStep()
                            : 1.0;
    ASSERT_EQ(stepped.toDouble(), FiveDecimals(12 + step));
    FinishEditing(field);
    EXPECT_EQ(Held(*editor, field), editor->kept(stepped.toDouble()));
    EXPECT_EQ(FieldText(field), stepped);
  }
}

// A value set from elsewhere during an edit is where the edit starts: a refused text then puts
// it back, never the value from before it.
TEST_P(TypedNumbersTest, AValueSetFromElsewhereDuringAnEditIsKept) {
  DefaultLocaleKept locale_guard;
  QLocale::setDefault(QLocale("en_US"));
  for (const auto& [editor, before] : kEditorsWithValues) {
    for (const bool stepped : {false, true}) {
      if (stepped && editor == &kInt) continue;  // a line edit has no steps
      SCOPED_TRACE(std::string(editor->name) + (stepped ? " after a step" : " after typing"));
      QWidget* field = Bind(*editor);
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(field, "12");
      if (stepped) QTest::keyClick(field, Qt::Key_Up);
      QTest::keyClicks(field, ",");
      SetPropertyOrBox(field, property_.get(), 77);
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(field, "4,");
      FinishEditing(field);
      EXPECT_EQ(Held(*editor, field), 77);
      EXPECT_EQ(FieldText(field), editor->written(77, QLatin1Char('.')));
    }
  }
}

// An exponent is read as a number in every field that takes decimals and in every locale, as
// the scene files write it; a field of whole numbers takes one that gives a whole number. A
// letter that is no exponent is kept in the text, which is then refused as a whole: the digits
// around it are never taken.
TEST_P(TypedNumbersTest, AnExponentIsReadAsANumberInEveryLocale) {
  constexpr double kRefused = std::numeric_limits<double>::quiet_NaN();
  struct Text {
    const char* text;
    double real;
    double whole;
  };
  const Text texts[] = {
      {"1e3", 1000, 1000},         {"2.5E-2", 0.025, kRefused}, {"-4e+1", -40, -40},
      {"1.5e1", 15, 15},           {"1x3", kRefused, kRefused}, {"1e", kRefused, kRefused},
      {"e3", kRefused, kRefused},  {"1e3e1", kRefused, kRefused},
  };
  DefaultLocaleKept locale_guard;
  for (const char* name : {"de_DE", "en_US", "ar_EG"}) {
    const QLocale locale(name);
    QLocale::setDefault(locale);
    for (const Text& t : texts) {
      // Where the locale has its own digits, they are typed too.
      QStringList spellings{QString(t.text)};
      if (locale.zeroDigit() != QLatin1Char('0')) {
        QString own(t.text);
        for (QChar& c : own) {
          if (c.isDigit()) c = QChar(locale.zeroDigit().unicode() + c.digitValue());
        }
        spellings << own;
      }
      for (const QString& text : spellings) {
        for (const auto& [editor, before] : kEditorsWithValues) {
          SCOPED_TRACE(std::string(name) + " " + editor->name + " typing " + text.toStdString());
          const double meant = editor->whole ? t.whole : t.real;
          QWidget* field = Bind(*editor);
          TypeOver(field, text);
          ASSERT_EQ(FieldText(field), text);
          FinishEditing(field);
          EXPECT_EQ(Held(*editor, field), std::isnan(meant) ? before : editor->kept(meant));
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EndOfEdit, TypedNumbersTest,
                         ::testing::Values(EditEnd::kReturn, EditEnd::kTab, EditEnd::kClickAway),
                         [](const ::testing::TestParamInfo<EditEnd>& info) {
                           switch (info.param) {
                             case EditEnd::kReturn:
                               return std::string("Return");
                             case EditEnd::kTab:
                               return std::string("Tab");
                             case EditEnd::kClickAway:
                               return std::string("ClickAway");
                           }
                           return std::string();
                         });

}  // namespace
