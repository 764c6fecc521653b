// The exchange passes. A failed read leaves the member as it was; a range
// check runs on the value already stored, so the caller must not act on the
// members after a failed pass.
#include "solve/dialog/data_exchange.h"

#include <QLineEdit>

#include "solve/dialog/exchange_rules.h"
#include "solve/dialog/modal_ui.h"

namespace solve::ddx {

void DataExchange::Fail(const QString& message) {
  failed_ = true;
  ui_.Alert(last_ ? last_->window() : nullptr, message);
  if (last_) {
    last_->setFocus(Qt::OtherFocusReason);
    last_->selectAll();
  }
}

void DataExchange::Text(QLineEdit* edit, QString& value) {
  if (Skip()) return;
  last_ = edit;
  if (save_) {
    value = edit->text();
  } else {
    edit->setText(value);
  }
}

void DataExchange::Text(QLineEdit* edit, int& value) {
  if (Skip()) return;
  last_ = edit;
  if (!save_) {
    edit->setText(ShowInteger(value));
    return;
  }
  if (const auto read = ReadInteger(edit->text())) {
    value = *read;
  } else {
    Fail(IntegerMessage());
  }
}

void DataExchange::Text(QLineEdit* edit, float& value) {
  if (Skip()) return;
  last_ = edit;
  if (!save_) {
    edit->setText(ShowFloat(value));
    return;
  }
  if (const auto read = ReadReal(edit->text())) {
    value = static_cast<float>(*read);
  } else {
    Fail(NumberMessage());
  }
}

void DataExchange::Show(QLineEdit* edit, float value) {
  if (Skip() || save_) return;
  last_ = edit;
  edit->setText(ShowFloat(value));
}

void DataExchange::MaxChars(const QString& value, int maxChars) {
  if (Skip()) return;
  if (!save_) {
    if (last_) last_->setMaxLength(maxChars);
  } else if (value.size() > maxChars) {
    Fail(MaxCharsMessage(maxChars));
  }
}

void DataExchange::MinMaxInt(int value, int min, int max) {
  if (Skip() || !save_) return;
  if (value < min || value > max) Fail(IntegerRangeMessage(min, max));
}

void DataExchange::MinMaxFloat(float value, float min, float max) {
  if (Skip() || !save_) return;
  // Written so that nan, which no comparison admits, fails too.
  if (!(value >= min && value <= max)) Fail(NumberRangeMessage(min, max));
}

}  // namespace solve::ddx
