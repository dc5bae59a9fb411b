// Numbers typed key by key into the inspector's editors, bound to their properties the way the
// inspector binds them: the text being typed is never rewritten by the echo of its own
// keystrokes, and once editing ends the property holds the number typed (rounded only to its own
// precision and the editors' 5 decimals) and the field shows it. A number means what it says in
// every locale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <glm/vec3.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "properties/double_property.h"
#include "properties/int_property.h"
#include "properties/property.h"
#include "properties/range_property.h"
#include "properties/vec3_property.h"
#include "widgets/double_edit.h"
#include "widgets/inspectable_item.h"
#include "widgets/inspector.h"
#include "widgets/int_edit.h"
#include "widgets/slider.h"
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
  // What the property keeps of a number: the editors' 5 decimals, then its own precision.
  std::function<double(double)> kept;
};

double FiveDecimals(double value) { return QString::number(value, 'f', 5).toDouble(); }

const Editor kDouble{
    "DoubleEdit", [] { return std::make_unique<DoubleProperty>("Radius", 1.0); },
    [](QWidget* row) { return row; },
    [](const Property& p) { return static_cast<const DoubleProperty&>(p).Get(); },
    FiveDecimals};
const Editor kVector{
    "Vec3Edit",
    [] { return std::make_unique<Vec3Property>("Position", glm::vec3(1, 2, 3)); },
    [](QWidget* row) { return static_cast<QWidget*>(static_cast<Vec3Edit*>(row)->GetY()); },
    [](const Property& p) {
      const glm::vec3 v = static_cast<const Vec3Property&>(p).Get();
      // The other components stay as they were.
      return v.x == 1.0f && v.z == 3.0f ? static_cast<double>(v.y) : -1.0;
    },
    [](double value) { return static_cast<double>(static_cast<float>(FiveDecimals(value))); }};
const Editor kSlider{
    "Slider", [] { return std::make_unique<RangeProperty>("Roughness", 0.0, 1.0, 0.5, 0.01); },
    [](QWidget* row) { return static_cast<QWidget*>(static_cast<Slider*>(row)->GetSpinBox()); },
    [](const Property& p) { return static_cast<const RangeProperty&>(p).Get(); },
    FiveDecimals};
const Editor kInt{
    "IntEdit", [] { return std::make_unique<IntProperty>("Count", false, 3); },
    [](QWidget* row) { return row; },
    [](const Property& p) { return static_cast<double>(static_cast<const IntProperty&>(p).Get()); },
    [](double value) { return value; }};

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

class TypedNumbersTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { finish_with_return_ = GetParam(); }

  void TearDown() override {
    item_.reset();
    property_.reset();
  }

  // Binds a fresh property and editor through the inspector, shows the page and puts the focus
  // in the field.
  QWidget* Bind(const Editor& editor) {
    item_.reset();
    property_ = editor.make();
    item_ = std::make_unique<FormItem>();
    Inspector::AddProperty(item_->form(), property_.get(), *item_);
    QWidget* row = item_->form().itemAt(0, QFormLayout::FieldRole)->widget();
    QWidget* field = editor.field(row);
    QWidget* page = item_->GetWidget();
    page->show();
    // Without a window manager the X focus may sit elsewhere; Qt's own active window decides
    // where focus events go.
    QApplication::setActiveWindow(page);
    field->setFocus();
    return field;
  }

  // Ends the edit as the user would: Return, or the focus moving to another field.
  void FinishEditing(QWidget* field) {
    if (finish_with_return_) {
      QTest::keyClick(field, Qt::Key_Return);
    } else {
      item_->elsewhere()->setFocus();
    }
  }

  bool finish_with_return_ = true;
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
// separator that groups digits is never taken. A text that is not one number is refused: the
// property keeps the value it had before the edit (also after keystrokes on the way sent
// numbers) and the field shows it, in the locale's writing.
TEST_P(TypedNumbersTest, ANumberMeansWhatItSaysInEveryLocale) {
  constexpr double kRefused = std::numeric_limits<double>::quiet_NaN();
  struct Text {
    const char* text;
    double with_point;  // what it means where the decimal separator is a point
    double with_comma;  // ... and where it is a comma
  };
  const Text texts[] = {
      {"2.5", 2.5, 2.5},           {"3.75", 3.75, 3.75},
      {"0.1", 0.1, 0.1},           {"-12.25", -12.25, -12.25},
      {"1,5", kRefused, 1.5},      {"1.234,5", kRefused, kRefused},
      {"1,234.5", kRefused, kRefused},
  };
  // The editors' values before the edit: 1, the vector's Y 2, the slider 0.5.
  const std::pair<const Editor*, double> editors[] = {{&kDouble, 1.0}, {&kVector, 2.0},
                                                      {&kSlider, 0.5}};
  // The default locale is put back however the test ends.
  struct DefaultLocaleKept {
    QLocale saved;
    ~DefaultLocaleKept() { QLocale::setDefault(saved); }
  } locale_guard;
  for (const char* name : {"de_DE", "fr_FR", "en_US"}) {
    const QLocale locale(name);
    QLocale::setDefault(locale);
    const QChar decimal = locale.decimalPoint();
    for (const Text& t : texts) {
      const double meant = decimal == QLatin1Char(',') ? t.with_comma : t.with_point;
      for (const auto& [editor, before] : editors) {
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
            field->findChild<QLineEdit*>()->insert(text);
          } else {
            QTest::keyClicks(field, text);
          }
          // Nothing of the text is dropped while it is entered.
          ASSERT_EQ(FieldText(field), text);
          FinishEditing(field);
          const double held = std::isnan(meant) ? before : editor->kept(meant);
          EXPECT_EQ(editor->held(*property_), held);
          EXPECT_EQ(FieldText(field),
                    QString::number(std::isnan(meant) ? before : meant).replace('.', decimal));
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EndOfEdit, TypedNumbersTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Return" : "FocusLeaves");
                         });

}  // namespace
