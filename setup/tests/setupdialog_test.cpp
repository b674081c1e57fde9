// Tests of the set-up program's main dialog, offscreen and driven by scripted input: texts in
// the readme's language, adapters without multisampling or 32-bit screens, choosing another
// device and a resolution, the check boxes and format buttons with what they write, Escape,
// the start-up failures, the system information, and a picture of the dialog for a person.
#include "oxadapterrecord.h"
#include "oxrendercontext.h"
#include "setupdialog.h"
#include "setupoptions.h"
#include "setuptest.h"
#include "setuptexts.h"
#include "systeminfodialog.h"

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Each test prepares the readme, the adapters or a stored settings file, then builds a dialog and
// queues steps and calls that run in order inside doModal. State that exists only while the dialog
// is up is checked from a queued call. The settings file is read only after the dialog is
// destroyed, because the destructor does the saving. The helper below puts the closing step last,
// so a test's checks see the result of its own steps.
class SetupDialog : public SetupTest {
  protected:
    // Runs a dialog with the steps, then a call that looks at it in front, then Close; the
    // dialog is destroyed (and saves) when the function returns.
    int32_t run(const std::string& steps, std::function<void(setupDialog&)> look = {}) {
        setupDialog dialog;
        queue(steps);
        // An empty function is skipped here, since calling an empty std::function throws. The cast
        // in the queued call holds only while the main dialog itself is in front, so the steps
        // must not leave another dialog open.
        if (look)
            dlgQueueCall([&](dlgDialog& front) { look(static_cast<setupDialog&>(front)); });
        queue("press 1\n");
        // The result is taken before the dialog is destroyed, and the save is finished by the time
        // the caller has it. Callers can therefore read the saved text straight after this
        // returns.
        return dialog.doModal();
    }
};

TEST_F(SetupDialog, OnlyAnItalianReadmeGivesItalianTexts) {
    readme("readme_ita.txt");
    // Held by pointer so that the test can ask for the language after the modal loop and still
    // destroy the dialog, and so save, before it reads the file.
    auto dialog = std::make_unique<setupDialog>();
    dlgQueueCall([](dlgDialog& d) {
        EXPECT_EQ(d.getDlgItemText(dlgIDOK), "CHUIDO");
        EXPECT_EQ(d.getWindowText(), "Creatore di profili");
        EXPECT_EQ(d.getDlgItemText(IDC_RESOLUTION_LABEL), "Selezione risoluzione");
        EXPECT_EQ(d.getDlgItemText(IDC_VSYNC), "V-sinc");
        EXPECT_EQ(d.getDlgItemText(IDC_PROFILE), "PROFILO");
    });
    queue("press 1\n");
    EXPECT_EQ(dialog->doModal(), dlgIDOK);
    // The language is the index of the readme found: 4 for the Italian one, and the same number is
    // saved.
    EXPECT_EQ(dialog->getLanguage(), 4);
    dialog.reset(); // saves
    EXPECT_NE(savedText().find("\tlanguage(4)\n"), std::string::npos);
}

TEST_F(SetupDialog, EveryLanguageHasItsTextsAsWindows1252Bytes) {
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // split, the c of "cran" would be read as part of \xE9. "Aufl\xF6sung" needs no split, as s is
    // not a hex digit.
    EXPECT_STREQ(setupText(1, TEXT_SCREEN_FORMAT), "Format d\x92\xE9"
                                                   "cran");
    EXPECT_STREQ(setupText(2, TEXT_RESOLUTION_SELECTION), "Aufl\xF6sung");
    EXPECT_STREQ(setupText(3, TEXT_PARTICLES), "Part\xED"
                                               "culas");
    EXPECT_STREQ(setupText(3, TEXT_DEVICE_SELECTION), "Selecci\xF3n del dispositivo");
    EXPECT_STREQ(setupText(0, TEXT_PROFILING), "Profiling, please wait... %3.3f fps");
    // A language outside the table falls back to the English text, while an unknown text number
    // gives an empty string and not a null pointer. The readme name differs: it is null past the
    // last language.
    EXPECT_STREQ(setupText(9, TEXT_CLOSE), "CLOSE");
    EXPECT_STREQ(setupText(0, 19), "");
    EXPECT_STREQ(setupReadmeName(2), "readme_ger.txt");
    EXPECT_EQ(setupReadmeName(5), nullptr);
}

TEST_F(SetupDialog, WithoutMultisamplingAntialiasingIsOffDisabledAndStaysUnavailable) {
    gfxTestAdapter a = adapter("No multisampling", {{640, 480}, {800, 600}});
    a.multisample4 = false;
    gfxTestSetAdapters({a});
    // The refused step does not end the run: the call after it still finds the message, and the
    // Close step still gives dlgIDOK.
    EXPECT_EQ(run("press 1017\n",
                  [](setupDialog& d) {
                      EXPECT_EQ(d.getCheck(IDC_ANTIALIASING), 0);
                      EXPECT_FALSE(d.isItemEnabled(IDC_ANTIALIASING));
                      EXPECT_TRUE(d.isItemEnabled(IDC_MIPMAPPING));
                      EXPECT_STREQ(dlgLastInputMessage(),
                                   "line 1: press 1017: no visible, enabled button there");
                  }),
              dlgIDOK);
    // Unavailable is a third stored state beside on and off, so a missing ability is not saved as
    // a person's choice to switch it off.
    EXPECT_NE(savedText().find("\t\tantialiasing(unavailable)\n"), std::string::npos);
}

TEST_F(SetupDialog, WithoutA32BitScreenThatChoiceIsDisabledAndTheScreenIs16Bit) {
    gfxTestAdapter a = adapter("Sixteen only", {{640, 480}});
    // With one 16-bit format as the only full-screen format, the saved pair becomes
    // screenformats(1,0): 16-bit offered, 32-bit not. An adapter with both gives (1,1).
    a.fullScreenFormats = {gfxFmtR5G6B5};
    gfxTestSetAdapters({a});
    run("press 1005\n", [](setupDialog& d) {
        EXPECT_FALSE(d.isItemEnabled(IDC_SCREEN32));
        EXPECT_TRUE(d.isItemEnabled(IDC_SCREEN16));
        EXPECT_EQ(d.getCheck(IDC_SCREEN16), 1);
        EXPECT_EQ(d.getCheck(IDC_TEXTURE16), 1);
    });
    const std::string text = savedText();
    EXPECT_NE(text.find("\t\tscreenformat(0)\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tscreenformats(1,0)\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tname(\"Sixteen only\",on)\n"), std::string::npos);
}

TEST_F(SetupDialog, AnotherDeviceNamesTheRecordAndRestartsItsResolutions) {
    gfxTestSetAdapters({adapter("Card A", {{640, 480}, {800, 600}, {1024, 768}}),
                        adapter("Card B", {{640, 480}, {800, 600}})});
    // These steps set up what the device change must undo or keep: resolution row 2, which only
    // Card A has, and one line in the results list.
    run("pick 1009 2\npress 1010\nkey escape\n", [](setupDialog& d) {
        // The pointer stays good across the device change because the one record is renamed in
        // place; no second record is added for Card B.
        const videoOptions* record = d.getOptions()->getCurrentDisplay();
        EXPECT_STREQ(record->name, "Card A");
        EXPECT_EQ(record->resolutionIndex, 2);
        EXPECT_EQ(d.getContext()->selectAdapter(0)->modeIndex, 2);
        dlgListBox results;
        results.attach(&d, IDC_RESULTS);
        EXPECT_EQ(results.getCount(), 1);
        dlgComboBox resolutions;
        resolutions.attach(&d, IDC_RESOLUTIONS);
        ASSERT_TRUE(d.pickRow(IDC_DEVICES, 1));
        EXPECT_EQ(results.getCount(), 0) << "a device change empties the results";
        EXPECT_EQ(d.getOptions()->getNumDisplays(), 1);
        EXPECT_STREQ(record->name, "Card B");
        EXPECT_EQ(d.getOptions()->getAdapterIndex(), 1);
        EXPECT_EQ(resolutions.getCount(), 2);
        // Card B has two modes, so the stored index 2 has no row there. The list shows row 0, but
        // the record keeps 2 until a row is picked, which then writes both the record and the
        // adapter.
        EXPECT_EQ(resolutions.getCurSel(), 0);
        EXPECT_EQ(resolutions.getText(1), "800 x 600");
        EXPECT_EQ(record->resolutionIndex, 2) << "the stored index waits for a choice";
        ASSERT_TRUE(d.pickRow(IDC_RESOLUTIONS, 1));
        EXPECT_EQ(record->resolutionIndex, 1);
        EXPECT_EQ(d.getContext()->selectAdapter(1)->modeIndex, 1);
    });
    EXPECT_NE(savedText().find("\t\tname(\"Card B\",on)\n"), std::string::npos);
    EXPECT_NE(savedText().find("\t\tadapter(1)\n"), std::string::npos);
}

TEST_F(SetupDialog, CheckBoxesWriteTheirSwitches) {
    gfxTestSetAdapters({adapter("Card", {{640, 480}})});
    struct Case {
        int32_t box;
        // A pointer to member lets one loop check a different field of the record for each box.
        int32_t videoOptions::*field;
    } cases[] = {
        {IDC_REFLECTIONS, &videoOptions::reflections},
        {IDC_SHADOWS, &videoOptions::shadows},
        {IDC_DETAILTEXTURES, &videoOptions::detailTextures},
        {IDC_PARTICLES, &videoOptions::particles},
        {IDC_FORCEFX, &videoOptions::forceFx},
        {IDC_VSYNC, &videoOptions::vsync},
        {IDC_MIPMAPPING, &videoOptions::mipmapping},
        {IDC_ANTIALIASING, &videoOptions::antialiasing},
    };
    // Each round builds a new dialog that loads what the last one saved. Every box is clicked off
    // and on again, so it is saved as on and the next round starts from ticked boxes.
    for (const Case& c : cases) {
        run("", [&c](setupDialog& d) {
            videoOptions* record = d.getOptions()->getCurrentDisplay();
            oxAdapterRecord* adapter = d.getContext()->selectAdapter(0);
            EXPECT_EQ(d.getCheck(c.box), 1) << c.box;
            ASSERT_TRUE(d.clickControl(c.box));
            EXPECT_EQ(record->*c.field, VIDEO_SWITCH_OFF) << c.box;
            // Vertical sync must reach the adapter as well as the record, and is checked in both
            // directions.
            if (c.box == IDC_VSYNC) {
                EXPECT_EQ(adapter->waitForRetrace, 0);
            }
            ASSERT_TRUE(d.clickControl(c.box));
            EXPECT_EQ(record->*c.field, VIDEO_SWITCH_ON) << c.box;
            if (c.box == IDC_VSYNC) {
                EXPECT_EQ(adapter->waitForRetrace, 1);
            }
            if (c.box == IDC_MIPMAPPING) {
                EXPECT_EQ(adapter->mipMapping, 1);
            }
            if (c.box == IDC_ANTIALIASING) {
                EXPECT_EQ(adapter->antialiasing, 1);
            }
        });
    }
}

TEST_F(SetupDialog, FormatButtonsWriteTheRecordAndTheAdapter) {
    gfxTestSetAdapters({adapter("Card", {{640, 480}})});
    run("press 1006\npress 1004\n", [](setupDialog& d) {
        const videoOptions* record = d.getOptions()->getCurrentDisplay();
        const oxAdapterRecord* adapter = d.getContext()->selectAdapter(0);
        // The record holds an index and the adapter a depth in bits: texture index 0 is 8 bits and
        // 2 is 32, while screen index 0 is 16 bits.
        EXPECT_EQ(record->textureFormat, 0);
        EXPECT_EQ(adapter->textureDepth, 8);
        EXPECT_EQ(record->screenFormat, 0);
        EXPECT_EQ(adapter->screenDepth, 16);
        ASSERT_TRUE(d.clickControl(IDC_TEXTURE32));
        ASSERT_TRUE(d.clickControl(IDC_SCREEN32));
        EXPECT_EQ(record->textureFormat, 2);
        EXPECT_EQ(adapter->textureDepth, 32);
        EXPECT_EQ(adapter->screenDepth, 32);
    });
}

TEST_F(SetupDialog, EscapeDoesNothing) {
    gfxTestSetAdapters({adapter("Card", {{640, 480}})});
    setupDialog dialog;
    queue("key escape\nwait 2\n");
    // Starts false, so the test also fails if the queued call never runs.
    bool stillRunning = false;
    dlgQueueCall([&](dlgDialog& d) { stillRunning = d.isRunning(); });
    queue("key enter\n"); // the default button: Close
    EXPECT_EQ(dialog.doModal(), dlgIDOK);
    EXPECT_TRUE(stillRunning);
}

TEST_F(SetupDialog, StoredIndexesWithoutARowChooseTheFirstRowAndTheRecordFitsIt) {
    gfxTestSetAdapters({adapter("Card", {{640, 480}, {800, 600}})});
    // None of these indexes fits: there is one adapter and it has two modes, yet the file asks for
    // adapter 4 and resolution 99999. The file must be written before the dialog is built, which
    // happens inside the helper.
    oxtest::writeBytes(saved(), "options ( display ( name(\"Card\", on) screenformat(7) "
                                "textureformat(9) resolution(99999) adapter(4) ) )");
    run("", [](setupDialog& d) {
        dlgComboBox devices, resolutions;
        devices.attach(&d, IDC_DEVICES);
        resolutions.attach(&d, IDC_RESOLUTIONS);
        EXPECT_EQ(devices.getCurSel(), 0);
        EXPECT_EQ(d.getOptions()->getAdapterIndex(), 0);
        EXPECT_EQ(resolutions.getCurSel(), 0);
        // Fitted to the adapter of that row: its formats ticked, the row shown kept.
        EXPECT_EQ(d.getCheck(IDC_SCREEN32), 1);
        EXPECT_EQ(d.getCheck(IDC_TEXTURE16), 1);
        EXPECT_EQ(d.getOptions()->getCurrentDisplay()->resolutionIndex, 0);
    });
    // The corrected values are saved too, so the bad indexes do not come back at the next start.
    const std::string text = savedText();
    for (const char* entry :
         {"\t\tscreenformat(1)\n", "\t\ttextureformat(1)\n", "\t\tresolution(0)\n",
          "\t\tadapter(0)\n", "\t\tscreenformats(1,1)\n"})
        EXPECT_NE(text.find(entry), std::string::npos) << entry << text;
}

TEST_F(SetupDialog, ARunNobodyUsedWritesNothingAndOneDrivenByStepsWrites) {
    gfxTestSetAdapters({adapter("Card", {{640, 480}})});
    // Written on one line, unlike the program's own layout, so even a save that changed no value
    // would show as a difference.
    const std::string mine = "options ( scrollspeed(9.0) )";
    oxtest::writeBytes(saved(), mine);
    // Declared outside both blocks because each dialog is given its address and saves only when
    // its block ends.
    setupOutcome outcome;
    {
        setupDialog dialog; // without a display and without steps
        dialog.setOutcome(&outcome);
        EXPECT_EQ(dialog.doModal(), dlgIDCANCEL);
    }
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.used);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(savedText(), mine);
    {
        setupDialog dialog;
        dialog.setOutcome(&outcome);
        queue("press 1\n");
        EXPECT_EQ(dialog.doModal(), dlgIDOK);
    }
    EXPECT_TRUE(outcome.used);
    EXPECT_TRUE(outcome.saved);
    EXPECT_FALSE(outcome.saveFailed);
    // The value loaded from the file survives the save, though no step touched it; only its form
    // changes, from 9.0 to ten decimals.
    EXPECT_NE(savedText().find("\tscrollspeed(9.0000000000)\n"), std::string::npos) << savedText();
}

TEST_F(SetupDialog, NoProbedAdapterEndsTheDialogWithoutASave) {
    gfxTestAdapter broken = adapter("Broken", {{640, 480}});
    // The adapter is listed but cannot be identified, so no device is left to show: one message
    // box appears and the dialog ends with 0.
    broken.identifierFails = true;
    gfxTestSetAdapters({broken});
    setupDialog dialog;
    EXPECT_EQ(dialog.doModal(), 0);
    EXPECT_EQ(winTestBoxCount(), 1);
    EXPECT_STREQ(winTestLastBoxText(), "ERROR no Compatible Video Driver found");
    EXPECT_EQ(dialog.getListedDevices(), 0);
}

TEST_F(SetupDialog, NoDriverEndsTheDialogWithoutASave) {
    const char* old = std::getenv("JX_MODULE_DIR");
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string kept = old ? old : "";
    setenv("JX_MODULE_DIR", root.c_str(), 1); // no driver module there
    {
        // The block destroys the dialog before the file check, so a save made by the destructor
        // would be noticed.
        setupDialog dialog;
        EXPECT_EQ(dialog.doModal(), 0);
    }
    setenv("JX_MODULE_DIR", kept.c_str(), 1);
    EXPECT_STREQ(winTestLastBoxText(), "ERROR Dx8 not installed");
    EXPECT_FALSE(fs::exists(saved()));
}

TEST_F(SetupDialog, TheSystemInformationShowsItsFourLines) {
    systemInfoDialog info;
    dlgQueueCall([](dlgDialog& d) {
        dlgListBox lines;
        lines.attach(&d, IDC_SYSTEMINFO);
        // A failed ASSERT leaves only this call, which keeps the reads of rows 0 and 3 from
        // running on a shorter list; the Close step still ends the dialog.
        ASSERT_EQ(lines.getCount(), 4);
        EXPECT_EQ(lines.getText(0), "Processor : 486");
        EXPECT_EQ(lines.getText(3), "Operating System : Windows 3.0 alpha");
    });
    queue("press 1\n");
    EXPECT_EQ(info.doModal(), dlgIDOK);

    // Its button on the main dialog stays hidden and disabled.
    gfxTestSetAdapters({adapter("Card", {{640, 480}})});
    run("press 1001\n", [](setupDialog& d) {
        EXPECT_FALSE(d.isItemVisible(IDC_SYSTEMINFO));
        EXPECT_FALSE(d.isItemEnabled(IDC_SYSTEMINFO));
    });
}

TEST_F(SetupDialog, APictureOfTheDialogForAPerson) {
    readme("readme_fre.txt");
    const char* artefacts = std::getenv("JX_ARTEFACTS");
    // A variable that is set but empty counts as not set, and the picture then goes into the
    // test's own folder.
    const fs::path dir = artefacts && *artefacts ? fs::path(artefacts) : fs::path(home);
    fs::create_directories(dir);
    const fs::path picture = dir / "qsetup-dialog-french.tga";
    // A picture left by an earlier run would satisfy the checks below even if this run drew none.
    fs::remove(picture);
    run("shot " + picture.string() + "\n");
    ASSERT_TRUE(fs::exists(picture));
    // The size limit rules out an empty or cut-off file; what the picture shows is left for a
    // person to judge.
    EXPECT_GT(fs::file_size(picture), 100000u);
}

} // namespace
