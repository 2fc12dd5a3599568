/*
 * The comparison window's widgets: a checkable list of runs, five comparison graphs, a legend, a
 * table of the compared runs and the buttons. It only reports what the user does, as signals
 * carrying run ids. Its handler answers through showRuns, setChecked, showComparison and
 * showStatus. filling_ marks check changes made from code, so they are not sent back as
 * checkToggled. The window is a top-level window deleted when it closes.
 */
#include "compare/compare_window.h"

#include "compare/comparison_view.h"
#include "ui_compare_window.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTableWidgetItem>
#include <QTreeWidgetItem>
#include <array>

namespace pelmora {

namespace {

// Each list row keeps its run id on the When column under this role, read back with toLongLong.
constexpr int kIdRole = Qt::UserRole + 1;

// These are the list's column indices. The table uses the same count, with its first column
// holding the legend name and its second the start time.
enum Column { When, Condition, Time, MeanPower, PeakPower, Energy, ColumnCount };

QString whenText(const QDateTime& at)
{
    // A run without a valid start time shows a dash.
    return at.isValid() ? at.toString(QStringLiteral("yyyy/MM/dd HH:mm")) : QStringLiteral("-");
}

// A small swatch of the run's colour, for the table: the legend's cue where the row is.
QIcon swatch(std::size_t position)
{
    // The swatch's colour comes from comparisonStyle at the same position as the run in the
    // comparison.
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(comparisonStyle(position).colour);
    painter.drawRect(QRectF(1.5, 1.5, 11, 11));
    return QIcon(pixmap);
}

} // namespace

CompareWindow::CompareWindow(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::CompareWindow>())
{
    ui_->setupUi(this);
    // Qt::Window makes this a window of its own even with a parent. WA_DeleteOnClose deletes it on
    // closing, and with it its handler child.
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);

    ui_->graphVoltage->setGraph(ComparisonGraph::VoltageOverTime);
    ui_->graphCurrent->setGraph(ComparisonGraph::CurrentOverTime);
    ui_->graphPower->setGraph(ComparisonGraph::PowerOverTime);
    ui_->graphIv->setGraph(ComparisonGraph::VoltageOverCurrent);
    ui_->graphSummary->setGraph(ComparisonGraph::Summary);

    QTreeWidget& list = *ui_->lstRuns;
    list.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list.header()->setStretchLastSection(false);
    // The filter gives the list its F2 and Delete keys.
    list.installEventFilter(this);
    connect(&list, &QTreeWidget::itemChanged, this, &CompareWindow::itemChanged);
    connect(&list, &QTreeWidget::currentItemChanged, this, &CompareWindow::updateRunButtons);

    QTableWidget& table = *ui_->tblRuns;
    table.setColumnCount(ColumnCount);
    table.setHorizontalHeaderLabels({tr("条件"), tr("日時"), tr("測定時間 [s]"), tr("平均電力 [W]"),
                                     tr("最大電力 [W]"), tr("電力量 [J]")});
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table.verticalHeader()->setVisible(false);

    // Wraps a run signal so a button emits it with the current run's id; with no current row
    // nothing is emitted.
    auto forCurrent = [this](void (CompareWindow::*signal)(RunId)) {
        return [this, signal] {
            if (const std::optional<RunId> id = currentRun())
                emit(this->*signal)(*id);
        };
    };
    connect(ui_->cmdEditCondition, &QPushButton::clicked, this,
            forCurrent(&CompareWindow::editConditionClicked));
    connect(ui_->cmdDelete, &QPushButton::clicked, this, forCurrent(&CompareWindow::deleteClicked));
    connect(ui_->cmdAddFiles, &QPushButton::clicked, this, &CompareWindow::addFilesClicked);
    connect(ui_->cmdAddFolder, &QPushButton::clicked, this, &CompareWindow::addFolderClicked);
    connect(ui_->cmdSavePicture, &QPushButton::clicked, this, &CompareWindow::savePictureClicked);
    connect(ui_->cmdSaveTable, &QPushButton::clicked, this, &CompareWindow::saveTableClicked);
    connect(ui_->cmdClose, &QPushButton::clicked, this, &CompareWindow::closeClicked);
    // The combo box's items must be in SummaryResult's order, since the index is cast straight to
    // it.
    connect(ui_->cboSummary, &QComboBox::activated, this, [this](int index) {
        emit summaryResultChosen(static_cast<SummaryResult>(index));
    });

    // The list takes what it needs; the graphs take the rest.
    ui_->splitter->setStretchFactor(0, 0);
    ui_->splitter->setStretchFactor(1, 1);
    ui_->splitter->setSizes({190, 410});
    // A null comparison leaves the table empty, the save buttons disabled and the fit text blank.
    showComparison({});
}

CompareWindow::~CompareWindow() = default;

QPushButton& CompareWindow::button(const char* objectName) const
{
    // The name must match a button of the form, since the result is dereferenced unchecked.
    return *findChild<QPushButton*>(QLatin1String(objectName));
}

void CompareWindow::showRuns(const std::vector<CompareRow>& rows)
{
    QTreeWidget& list = *ui_->lstRuns;
    // The current run is remembered by id across the clear and restored; otherwise the first row
    // becomes current.
    const std::optional<RunId> current = currentRun();
    // While filling_ is set, inserting rows and setting their checks emits no checkToggled.
    filling_ = true;
    list.clear();
    QTreeWidgetItem* currentItem = nullptr;
    for (const CompareRow& row : rows) {
        const KeptRunSummary& run = row.run;
        auto* item = new QTreeWidgetItem(&list);
        item->setData(When, kIdRole, run.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(When, row.checked ? Qt::Checked : Qt::Unchecked);
        item->setText(When, whenText(run.startedAt));
        item->setText(Condition, run.condition);
        item->setText(Time, run.timeText);
        item->setText(MeanPower, run.meanPowerText);
        item->setText(PeakPower, run.peakPowerText);
        item->setText(Energy, run.energyText);
        // Every column from Time on holds a number and is aligned right.
        for (int column = Time; column < ColumnCount; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        if (current && run.id == *current)
            currentItem = item;
    }
    if (!currentItem && list.topLevelItemCount() > 0)
        currentItem = list.topLevelItem(0);
    list.setCurrentItem(currentItem);
    filling_ = false;
    // The edit and delete buttons follow whether a current row remains.
    updateRunButtons();
}

void CompareWindow::setChecked(RunId id, bool checked)
{
    QTreeWidget& list = *ui_->lstRuns;
    // Every row with that id is updated, under filling_ so the change is not reported back.
    filling_ = true;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list.topLevelItem(i);
        if (item->data(When, kIdRole).toLongLong() == id)
            item->setCheckState(When, checked ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
}

void CompareWindow::showComparison(std::shared_ptr<const Comparison> comparison)
{
    for (ComparisonGraphView* view : {ui_->graphVoltage, ui_->graphCurrent, ui_->graphPower,
                                      ui_->graphIv, ui_->graphSummary})
        view->showComparison(comparison);
    ui_->legendView->showComparison(comparison);

    QTableWidget& table = *ui_->tblRuns;
    // A null comparison counts as none compared.
    const std::size_t count = comparison ? comparison->runs.size() : 0;
    table.setRowCount(static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const KeptRunSummary& run = comparison->runs[i];
        const int row = static_cast<int>(i);
        const std::array<QString, ColumnCount> texts{
            comparison->legend.value(row), whenText(run.startedAt), run.timeText,
            run.meanPowerText, run.peakPowerText, run.energyText};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(texts[static_cast<std::size_t>(column)]);
            if (column >= Time)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table.setItem(row, column, item);
        }
        // The icon's index is the run's position in the comparison, matching its colour on the
        // graphs.
        table.item(row, 0)->setIcon(swatch(i));
    }

    const bool any = count > 0;
    ui_->cmdSavePicture->setEnabled(any);
    ui_->cmdSaveTable->setEnabled(any);
    // The fit appears when the comparison has one. Otherwise, when runs are compared, a hint says
    // three or more current values are needed.
    if (comparison && comparison->fitTexts) {
        const FitTexts& fit = *comparison->fitTexts;
        ui_->lblFit->setText(fit.emf + QLatin1Char('\n') + fit.internalResistance +
                             QLatin1Char('\n') + fit.rSquared);
    } else {
        ui_->lblFit->setText(any ? tr("電流の値が3つ以上そろうと、起電力と内部抵抗を求めます。")
                                 : QString());
    }
}

void CompareWindow::showStatus(const QString& text)
{
    ui_->lblStatus->setText(text);
}

void CompareWindow::setSummaryResult(SummaryResult result)
{
    ui_->cboSummary->setCurrentIndex(static_cast<int>(result));
}

void CompareWindow::present()
{
    // Size and place are set only on the first showing; later calls just bring the window forward.
    if (!placed_) {
        placed_ = true;
        // Fits a 1024×768 projector at 125 % and more: never larger than the screen's free area.
        if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // The size is bounded by the free area less 16 by 48 pixels, then grown to the minimum
            // size hint unless that exceeds the area. E.g. a 1024 × 728 free area allows at most
            // 1008 × 680.
            QSize size = this->size().boundedTo(area.size() - QSize(16, 48));
            size = size.expandedTo(minimumSizeHint().boundedTo(area.size()));
            resize(size);
            // The window is centred on the screen's free area.
            move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        }
    }
    show();
    raise();
    activateWindow();
    ui_->lstRuns->setFocus();
}

std::optional<RunId> CompareWindow::currentRun() const
{
    const QTreeWidgetItem* item = ui_->lstRuns->currentItem();
    if (!item)
        return std::nullopt;
    return item->data(When, kIdRole).toLongLong();
}

void CompareWindow::itemChanged(QTreeWidgetItem* item, int column)
{
    // Only changes to the When column, the check box, made by the user are reported.
    if (filling_ || column != When)
        return;
    emit checkToggled(item->data(When, kIdRole).toLongLong(), item->checkState(When) == Qt::Checked);
}

void CompareWindow::updateRunButtons()
{
    const bool any = currentRun().has_value();
    ui_->cmdEditCondition->setEnabled(any);
    ui_->cmdDelete->setEnabled(any);
}

bool CompareWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->lstRuns && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only unmodified F2 and Delete with a current row are taken and consumed; every other key
        // goes on to the list.
        if (key->modifiers() == Qt::NoModifier) {
            if (const std::optional<RunId> id = currentRun()) {
                if (key->key() == Qt::Key_F2) {
                    emit editConditionClicked(*id);
                    return true;
                }
                if (key->key() == Qt::Key_Delete) {
                    emit deleteClicked(*id);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pelmora
