// systemInfoDialog: the "System Info" dialog (resource 130): four fixed lines in a list and a
// Close button. It measures nothing; the main dialog keeps its button hidden and disabled.
#pragma once

#include "dlgcontrols.h"
#include "dlgdialog.h"

class systemInfoDialog : public dlgDialog {
  public:
    systemInfoDialog();

  protected:
    bool onInitDialog() override;
    void doDataExchange(dlgDataExchange& dx) override;

  private:
    dlgListBox lines;
};
