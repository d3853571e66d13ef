/*
 * Checks that Pinta_Componentes, run on a whole form, paints only the focused control and leaves
 * every other control with the application palette's Base colour. The fixture swaps in an
 * application palette with a known Base and HighlightedText, so each expected colour can be told
 * apart from Qt's defaults. The focused control should get sky blue (166, 202, 240), except a
 * table view, which takes the palette's HighlightedText colour. Each control is focused and
 * checked in turn. A label and a button sit outside the checked list to show that they are left
 * untouched.
 */
#include "logged_users/Pinta_Componentes.h"
#include "platform/ui/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window holding one control of each kind that is coloured, some of them inside a group box,
// and two that are not.
class FocusColours : public ::testing::Test {
protected:
    // The original palette is saved first so TearDown can restore it. Otherwise every later test
    // in the process would inherit the altered Base and HighlightedText colours.
    void SetUp() override {
        original = QApplication::palette();
        QPalette system = original;
        system.setColor(QPalette::Base, QColor(250, 250, 240));
        system.setColor(QPalette::HighlightedText, QColor(255, 255, 0));
        QApplication::setPalette(system);

        auto* layout = new QVBoxLayout(&form);
        auto* group = new QGroupBox(&form);
        auto* inside = new QVBoxLayout(group);
        layout->addWidget(group);
        // Grouped controls are placed inside the group box, so the test also covers controls
        // nested in a child container. Every control gets strong focus and is appended to
        // controls, which is the list the test walks.
        const auto add = [&](QWidget* control, bool grouped = false) {
            (grouped ? inside : layout)->addWidget(control);
            control->setFocusPolicy(Qt::StrongFocus);
            controls.append(control);
        };
        add(new QLineEdit);
        add(new QTableView);
        add(new QDateEdit, true);
        add(new platform::ui::CalcEdit, true);
        add(new QPlainTextEdit);
        add(new QTextEdit);
        add(new QDateTimeEdit);
        add(new QListWidget);
        add(new QComboBox, true);
        // An editable combo box is added as its own case, alongside the plain combo box in the
        // group.
        auto* editable = new QComboBox;
        editable->setEditable(true);
        add(editable);
        add(new QCheckBox(QStringLiteral("Caixa")));
        // The label and button are added to the layout but kept out of controls, so they are only
        // checked at the end for being left alone.
        label = new QLabel(QStringLiteral("Rótulo"));
        button = new QPushButton(QStringLiteral("Botão"));
        layout->addWidget(label);
        layout->addWidget(button);
        form.show();
        form.activateWindow();
        // The form must be the active window for setFocus to give real focus; the hasFocus
        // assertion in the test depends on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void TearDown() override { QApplication::setPalette(original); }

    // Reads the colour of whatever role the control paints its background with, so the test checks
    // the colour actually shown and not only the Base entry.
    static QColor background(const QWidget* control) {
        return control->palette().color(control->backgroundRole() == QPalette::Base
                                            ? QPalette::Base
                                            : control->backgroundRole());
    }

    QPalette original;
    QWidget form;
    QList<QWidget*> controls;
    QLabel* label = nullptr;
    QPushButton* button = nullptr;
};

} // namespace

TEST_F(FocusColours, FocusedControlIsSkyBlueAndGridsTakeTheHighlightTextColour) {
    const QColor base(250, 250, 240);
    // After each new focus the whole form is repainted, and every control is checked. For example,
    // with the QTableView focused its Base must be (255, 255, 0), while the QLineEdit focused in
    // the previous round must be back to (250, 250, 240).
    for (QWidget* focused : controls) {
        SCOPED_TRACE(focused->metaObject()->className());
        focused->setFocus();
        ASSERT_TRUE(focused->hasFocus());
        Pinta_Componentes(form);
        for (QWidget* control : controls) {
            const bool grid = qobject_cast<QTableView*>(control) != nullptr;
            const QColor expected =
                control != focused ? base : (grid ? QColor(255, 255, 0) : QColor(166, 202, 240));
            EXPECT_EQ(control->palette().color(QPalette::Base), expected)
                << control->metaObject()->className();
            EXPECT_EQ(background(control), expected) << control->metaObject()->className();
        }
    }
    EXPECT_FALSE(label->autoFillBackground());
    EXPECT_EQ(label->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Window));
    EXPECT_EQ(button->palette().color(QPalette::Base), base);
}
