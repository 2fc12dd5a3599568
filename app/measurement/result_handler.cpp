#include "measurement/result_handler.h"

#include "measurement/result_form.h"
#include "measurement/run_record.h"
#include "platform/dialogs.h"
#include "text/csv_file.h"

namespace pelmora {

ResultHandler::ResultHandler(ResultForm& form, const RunRecord& record, Dialogs& dialogs,
                             SampleTable table, FolderLookup desktop, Clock clock)
    : QObject(&form), form_(&form), record_(record), dialogs_(dialogs), table_(std::move(table)),
      desktop_(desktop ? std::move(desktop) : FolderLookup(&desktopFolder)),
      clock_(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
{
    connect(&form, &ResultForm::closeClicked, this, &ResultHandler::close);
    connect(&form, &ResultForm::saveClicked, this, &ResultHandler::save);
}

ResultForm* ResultHandler::createWindow(const RunRecord& record, Dialogs& dialogs, QWidget* parent,
                                        SampleTable table, FolderLookup desktop, Clock clock)
{
    auto* form = new ResultForm(parent);
    new ResultHandler(*form, record, dialogs, std::move(table), std::move(desktop),
                      std::move(clock));
    return form;
}

void ResultHandler::close()
{
    if (form_)
        form_->close();
}

bool ResultHandler::save()
{
    if (!form_)
        return false;
    const ColumnHeaders headers = table_.headers ? table_.headers() : ColumnHeaders{};
    if (record_.tickCount() > 0 && table_.selectRow)
        table_.selectRow(record_.tickCount() - 1);
    const CsvFileResult saved = saveResultCsv(desktop_(), clock_(), record_, headers);
    if (!saved.ok()) {
        // The results stay on the screen so that the user can mend the cause and save again.
        dialogs_.messageBox(
            tr("測定結果をCSVファイルに保存できませんでした。\n%1").arg(saved.error),
            tr("保存できません"), MessageIcon::Error);
        return false;
    }
    form_->close();
    return true;
}

} // namespace pelmora
