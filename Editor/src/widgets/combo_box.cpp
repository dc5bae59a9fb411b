/*
 * A combo box for a choice property whose item indices are the values. User picks go to
 * value_changed_, while SetCurrentIndex shows an index with signals blocked and then fires the
 * redraw set.
 */
#include "widgets/combo_box.h"

#include <QSignalBlocker>
#include <QString>

ComboBox::ComboBox(const std::vector<std::string>& choices, int index, QWidget* parent)
    : QComboBox(parent) {
  connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &ComboBox::OnSelected);
  for (const std::string& choice : choices) addItem(QString::fromStdString(choice));
  setCurrentIndex(index);
}

void ComboBox::OnSelected(int selection) { value_changed_.Invoke(selection); }

void ComboBox::SetCurrentIndex(int i) {
  {
    const QSignalBlocker blocker(this);
    setCurrentIndex(i);
  }
  redraw_.Invoke();
}
