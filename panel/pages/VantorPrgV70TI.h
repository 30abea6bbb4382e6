// The program page of the V70I panel (models V70TI and V70MI): the V70C page with two bars and no
// operation level. The bottom keys choose the view (program, MDI, directory) and the return key
// starts macro editing; the side keys carry the operations of the view shown, and in macro
// editing they type the macro keywords at the caret.
#pragma once

#include "VantorPrgV70C.h"

class CVantorPrgV70TI : public CVantorPrgV70C {
  DECLARE_DYNAMIC(CVantorPrgV70TI)
 public:
  CVantorPrgV70TI();

  void OnSoftKey(const int& n) override;
  void UpdateSoftKeys() override;
  void OnSoftKeyF1() override;
  void OnSoftKeyF2() override;
  void OnSoftKeyF3() override;
  void OnSoftKeyF4() override;
  void OnSoftKeyF5() override;
  void OnSoftKeyPrev() override;
  void OnSoftKeyReturn() override;
  void InputChar(wchar_t code) override;

 private:
  // The keyword's letters at the caret, as typed; the store is written by the next saving edit.
  void InsertKeyword(const wchar_t* keyword);
  void AfterKey(bool closePopup);
};
