/*
 * Hands one fixed list of widget classes to RegisterClasses. ClassOf later finds each class by "T"
 * plus the element's name, so an element whose class is not on this list fails with "Class %s not
 * found".
 */
#include "sheets/SheetClasses.h"

#include "platform/components/ClassRegistry.h"
#include "platform/widgets/Bevel.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ComboBox.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/GroupBox.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/MenuItem.h"
#include "platform/widgets/PageControl.h"
#include "platform/widgets/SpinEdit.h"

void RegisterSheetClasses() {
    RegisterClasses({&TMenuItem::staticMetaObject, &TForm::staticMetaObject, &TButton::staticMetaObject,
                     &TLabel::staticMetaObject, &TBevel::staticMetaObject, &TEdit::staticMetaObject,
                     &TSpinEdit::staticMetaObject, &TComboBox::staticMetaObject,
                     &TGroupBox::staticMetaObject, &TPageControl::staticMetaObject,
                     &TTabSheet::staticMetaObject});
}
