// A number field's input besides typed keys, on real widgets in a page that scrolls: a paste in
// any form is part of the edit, the wheel steps only the field that has the keyboard focus and
// otherwise scrolls the page, and a refused text is named in a status line.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "logger.h"
#include "properties/double_property.h"
#include "properties/int_property.h"
#include "properties/property.h"
#include "properties/vec3_property.h"
#include "widgets/double_edit.h"
#include "widgets/filter_dialog.h"
#include "widgets/inspectable_item.h"
#include "widgets/inspector.h"
#include "widgets/int_edit.h"
#include "widgets/ui_filter_dialog.h"
#include "widgets/vec3_edit.h"

namespace {

// An inspector page taller than the scroll area that shows it, with one form of fields and a
// line edit elsewhere to hold the focus.
class TallPage : public InspectableItem {
 public:
  TallPage() : form_(new QFormLayout()), elsewhere_(new QLineEdit()) {
    auto* holder = new QWidget();
    holder->setLayout(form_);
    GetLayout()->addWidget(elsewhere_);
    GetLayout()->addWidget(holder);
    GetLayout()->addStretch();
    GetWidget()->setMinimumHeight(3000);
    scroll_.setWidgetResizable(true);
    scroll_.resize(320, 240);
    scroll_.setWidget(GetWidget());
  }
  ~TallPage() override { scroll_.takeWidget(); }
  std::string GetName() const override { return "Tall"; }
  QFormLayout& form() { return *form_; }
  QLineEdit* elsewhere() const { return elsewhere_; }
  QScrollArea& scroll() { return scroll_; }

 private:
  QScrollArea scroll_;
  QFormLayout* form_;
  QLineEdit* elsewhere_;
};

// One number field: how it is made in the page, and what it holds.
struct Field {
  const char* name;
  double before;  // what it holds when made
  std::function<QWidget*(TallPage&, std::unique_ptr<Property>&)> make;
  std::function<double(QWidget* field, const Property* property)> held;
};

QWidget* Row(TallPage& page, Property* property) {
  Inspector::AddProperty(page.form(), property, page);
  return page.form().itemAt(page.form().rowCount() - 1, QFormLayout::FieldRole)->widget();
}

const Field kVectorX{
    "vector X", 1.5,
    [](TallPage& page, std::unique_ptr<Property>& property) {
      property = std::make_unique<Vec3Property>("Translation", glm::vec3(1.5f, 2, 3));
      return static_cast<QWidget*>(static_cast<Vec3Edit*>(Row(page, property.get()))->GetX());
    },
    [](QWidget*, const Property* p) {
      return static_cast<double>(static_cast<const Vec3Property*>(p)->Get().x);
    }};
const Field kDouble{
    "double", 1.5,
    [](TallPage& page, std::unique_ptr<Property>& property) {
      property = std::make_unique<DoubleProperty>("Radius", 1.5);
      return Row(page, property.get());
    },
    [](QWidget*, const Property* p) { return static_cast<const DoubleProperty*>(p)->Get(); }};
const Field kInt{
    "integer", 3,
    [](TallPage& page, std::unique_ptr<Property>& property) {
      property = std::make_unique<IntProperty>("Count", false, 3);
      return Row(page, property.get());
    },
    [](QWidget*, const Property* p) {
      return static_cast<double>(static_cast<const IntProperty*>(p)->Get());
    }};
// The mesh filter dialog's fields, in the page.
const Field kDialogWeight{
    "dialog weight", 0.25,
    [](TallPage& page, std::unique_ptr<Property>&) {
      FilterDialog dialog;
      QDoubleSpinBox* box = dialog.GetForm().a_spinbox;
      // Wide enough for every text pasted here.
      box->setRange(-1e6, 1e6);
      box->setValue(0.25);
      page.form().addRow(box);
      return static_cast<QWidget*>(box);
    },
    [](QWidget* field, const Property*) { return static_cast<QDoubleSpinBox*>(field)->value(); }};
const Field kDialogIterations{
    "dialog iterations", 5,
    [](TallPage& page, std::unique_ptr<Property>&) {
      FilterDialog dialog;
      QSpinBox* box = dialog.GetForm().it_spinbox;
      box->setValue(5);
      page.form().addRow(box);
      return static_cast<QWidget*>(box);
    },
    [](QWidget* field, const Property*) { return static_cast<QSpinBox*>(field)->value(); }};

QLineEdit* LineOf(QWidget* field) {
  auto* line = qobject_cast<QLineEdit*>(field);
  return line != nullptr ? line : field->findChild<QLineEdit*>();
}

// The default locale is put back however a test ends.
struct DefaultLocaleKept {
  QLocale saved;
  ~DefaultLocaleKept() { QLocale::setDefault(saved); }
};

class NumberFieldInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    Debug::Log.AttachListener("NumberFieldInputTest", [this](std::string line, Priority priority) {
      if (priority == Priority::Status) status_.push_back(QString::fromStdString(line));
    });
  }
  void TearDown() override {
    Debug::Log.DetachListener("NumberFieldInputTest");
    page_.reset();
    property_.reset();
  }

  // A new page holding `field` alone, shown, with the focus elsewhere.
  QWidget* Make(const Field& field) {
    page_.reset();
    property_.reset();
    page_ = std::make_unique<TallPage>();
    QWidget* made = field.make(*page_, property_);
    page_->scroll().show();
    QApplication::setActiveWindow(&page_->scroll());
    page_->elsewhere()->setFocus();
    return made;
  }

  double Held(const Field& field, QWidget* made) const { return field.held(made, property_.get()); }

  DefaultLocaleKept locale_;
  std::unique_ptr<Property> property_;
  std::unique_ptr<TallPage> page_;
  std::vector<QString> status_;
};

// Opens the context menu of `line` as a right click there would, chooses `label` in it, and
// returns once the menu is gone: a spin box runs its menu modally, a line edit only pops it up.
void ChooseInContextMenu(QLineEdit* line, const QString& label) {
  bool chosen = false;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || !menu->isVisible()) return;
    timer.stop();
    chosen = true;
    for (QAction* action : menu->actions()) {
      if (action->text().remove('&').startsWith(label)) {
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
    }
    ADD_FAILURE() << "the menu has no " << label.toStdString();
    menu->close();
  });
  timer.start();
  // Delivered where the X server delivers it: to the widget under the pointer.
  const QPoint at(1, line->height() / 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, line->mapToGlobal(at));
  QApplication::sendEvent(line, &event);
  // A bound only against a hang: the menu is there at the next turn of the event loop.
  QDeadlineTimer bound(60000);
  while (!chosen && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(chosen) << "no context menu opened";
  QCoreApplication::processEvents();
}

// A paste, however it comes, is part of the edit: the pasted number is sent at once, and a text
// refused after it puts back the value from before the paste, never the pasted one.
TEST_F(NumberFieldInputTest, APasteInAnyFormIsPartOfTheEdit) {
  struct Paste {
    const char* name;
    std::function<void(QWidget* field, QLineEdit* line)> paste;  // puts "2" before the text
    bool drop = false;
  };
  const Paste pastes[] = {
      {"Ctrl+V",
       [](QWidget* field, QLineEdit*) {
         QApplication::clipboard()->setText("2");
         QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
       }},
      {"the context menu",
       [](QWidget*, QLineEdit* line) {
         QApplication::clipboard()->setText("2");
         ChooseInContextMenu(line, "Paste");
       }},
      {"a drop",
       [](QWidget*, QLineEdit* line) {
         // As the drag manager delivers one: an enter that the field accepts, then the drop.
         QMimeData data;
         data.setText("2");
         const QPoint at(1, line->height() / 2);
         QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(line, &enter);
         ASSERT_TRUE(enter.isAccepted());
         QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(line, &drop);
       },
       true},
  };
  for (const Paste& p : pastes) {
    for (const Field* field : {&kVectorX, &kDouble, &kInt, &kDialogWeight, &kDialogIterations}) {
      SCOPED_TRACE(std::string(field->name) + " pasted into by " + p.name);
      QWidget* made = Make(*field);
      QLineEdit* line = LineOf(made);
      // Qt's spin boxes take no drop (the drag manager passes them by); a line edit does.
      if (p.drop && !line->acceptDrops()) continue;
      const QString shown = line->text();
      made->setFocus();
      QTest::keyClick(made, Qt::Key_Home);
      p.paste(made, line);
      ASSERT_EQ(line->text(), "2" + shown);
      EXPECT_EQ(Held(*field, made), ("2" + shown).toDouble());
      QTest::keyClick(made, Qt::Key_End);
      QTest::keyClicks(made, "x");
      QTest::keyClick(made, Qt::Key_Return);
      EXPECT_EQ(Held(*field, made), field->before);
      EXPECT_EQ(line->text(), shown);
    }
  }
}

// A wheel event at the middle of `field`, delivered as one from the X server is (and as QTest
// delivers keys): to the widget under the pointer as a spontaneous event, which the application
// lets give the focus and pass on to each parent while it is left.
void Wheel(QWidget* field, int delta) {
  QWidget* under = LineOf(field);
  const QPoint at(under->width() / 2, under->height() / 2);
  QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  qApp->notify(under, &wheel);
}

// The wheel over a field without the keyboard focus leaves its value and scrolls the page under
// it, and gives it no focus; over the field that has the focus it steps the value.
TEST_F(NumberFieldInputTest, TheWheelStepsOnlyAFocusedFieldAndOtherwiseScrollsThePage) {
  for (const Field* field : {&kVectorX, &kDouble, &kInt, &kDialogWeight, &kDialogIterations}) {
    SCOPED_TRACE(field->name);
    QWidget* made = Make(*field);
    QScrollBar* bar = page_->scroll().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);
    Wheel(made, -120);
    EXPECT_EQ(Held(*field, made), field->before);
    EXPECT_FALSE(made->hasFocus());
    EXPECT_GT(bar->value(), 0);

    auto* box = qobject_cast<QAbstractSpinBox*>(made);
    if (box == nullptr) continue;  // a line edit has no steps
    bar->setValue(0);
    made->setFocus();
    ASSERT_TRUE(made->hasFocus());
    auto* real = qobject_cast<QDoubleSpinBox*>(box);
    const double step =
        real != nullptr ? real->singleStep() : static_cast<QSpinBox*>(box)->singleStep();
    Wheel(made, -120);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(made, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Held(*field, made), field->before - step);
  }
}

// A refused text is named in a status line (which the window shows in its status bar) with the
// field and what it keeps; nothing is said of a text that is taken or left as shown.
TEST_F(NumberFieldInputTest, ARefusedTextIsNamedInAStatusLine) {
  struct Case {
    const Field* field;
    const char* text;
    const char* said;  // empty: nothing
  };
  const Case cases[] = {
      {&kVectorX, "abc", "\"abc\" is not a number: \"Translation\" X keeps 1.5"},
      {&kVectorX, "2,5", "\"2,5\" is not a number: \"Translation\" X keeps 1.5"},
      {&kVectorX, "inf", "\"inf\" is not a number: \"Translation\" X keeps 1.5"},
      {&kVectorX, "nan", "\"nan\" is not a number: \"Translation\" X keeps 1.5"},
      {&kVectorX, "1e39", "1e39 is out of range for \"Translation\" X"},
      {&kVectorX, "-1e39", "-1e39 is out of range for \"Translation\" X"},
      {&kVectorX, "1e-50", "1e-50 is out of range for \"Translation\" X"},
      {&kVectorX, "123456789012345678901234567890123456789012345678901234567890",
       "123456789012345678901234567890123456789012345678901234567890 is out of range for "
       "\"Translation\" X"},
      {&kVectorX, "2.5", ""},
      {&kVectorX, "1.5", ""},
      {&kDouble, "1e39", "1e39 is out of range for \"Radius\""},
      {&kDouble, "1.2.3", "\"1.2.3\" is not a number: \"Radius\" keeps 1.5"},
      {&kDouble, "1e-50", ""},
      {&kInt, "2.5", "\"2.5\" is not a whole number: \"Count\" keeps 3"},
      {&kInt, "x7", "\"x7\" is not a number: \"Count\" keeps 3"},
      {&kInt, "99999999999", "99999999999 is out of range for \"Count\""},
      {&kDialogIterations, "500", "500 is out of range for \"Iterations\""},
      {&kDialogWeight, "abc", "\"abc\" is not a number: \"a\" keeps 0.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field->name) + " ending with " + c.text);
    QWidget* made = Make(*c.field);
    made->setFocus();
    QTest::keyClick(made, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(made, c.text);
    status_.clear();
    QTest::keyClick(made, Qt::Key_Return);
    if (*c.said == '\0') {
      EXPECT_TRUE(status_.empty()) << status_.front().toStdString();
    } else {
      ASSERT_EQ(status_.size(), 1u);
      EXPECT_EQ(status_.front(), QString(c.said));
      EXPECT_EQ(Held(*c.field, made), c.field->before);
    }
  }
}

}  // namespace
