// Dialog data exchange and validation: moves values between a dialog's
// members and its edit boxes, in one direction per pass.
//
//   DataExchange dx(ui, /*saveAndValidate=*/true);
//   dx.Text(dimensionEdit, m_dimension);
//   dx.MinMaxInt(m_dimension, 0, 10000);
//   if (dx.failed()) ...  // the message was shown, the field focused
//
// The first failure shows its message, focuses the failing field with its
// text selected and turns every later call of the pass into a no-op.
#pragma once

#include <QString>

class QLineEdit;

namespace solve {
class ModalUi;
}

namespace solve::ddx {

class DataExchange {
 public:
  DataExchange(ModalUi& ui, bool saveAndValidate) : ui_(ui), save_(saveAndValidate) {}

  bool saveAndValidate() const { return save_; }
  bool failed() const { return failed_; }

  // Both directions: show the member in the box, or read the box into it.
  void Text(QLineEdit* edit, QString& value);
  void Text(QLineEdit* edit, int& value);
  void Text(QLineEdit* edit, float& value);
  // Show direction only, for output fields whose text is never read back.
  void Show(QLineEdit* edit, float value);

  // Validations of the field exchanged last. When showing, MaxChars limits
  // the box's length instead.
  void MaxChars(const QString& value, int maxChars);
  void MinMaxInt(int value, int min, int max);
  void MinMaxFloat(float value, float min, float max);

 private:
  bool Skip() const { return failed_; }
  void Fail(const QString& message);

  ModalUi& ui_;
  bool save_;
  bool failed_ = false;
  QLineEdit* last_ = nullptr;
};

}  // namespace solve::ddx
