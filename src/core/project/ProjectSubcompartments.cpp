#include "core/project/ProjectSubcompartments.h"

#include "core/record/CompartmentFiles.h"

QString ProjectSubcompartments::refusalText() const
{
    return QStringLiteral("Операцията е прекъсната при отдел %1: %2.\n\nФайловете, които не могат да бъдат прочетени, "
                          "са изброени в прозореца със съобщения. Данните не са променени.")
        .arg(firstUnreadOtdel)
        .arg(firstUnreadReason);
}

ProjectSubcompartments listProjectSubcompartments(const QString &projectDir,
                                                  const std::function<void(int otdel)> &fileRead)
{
    ProjectSubcompartments list;
    // Not bounded by the last compartment with data: a file past it holds no record that
    // can be read, and one that cannot be read is named wherever it stands.
    for (const OtdelFileEntry &entry : listOtdelFiles(projectDir)) {
        OtdelFileContents contents;
        QString reason;
        OtdelReadFailure failure = OtdelReadFailure::None;
        if (readOtdelFile(entry.path, contents, &reason, OtdelFileOpen::ReadOnly, &failure)) {
            for (const TPodotdelRec &r : std::as_const(contents.records))
                list.records.append({entry.otdel, r.OTD, r.POD, r.MARK != 0});
        } else {
            list.unread.append(otdelFileReadFailureText(entry.path, failure, reason));
            if (list.firstUnreadOtdel < 0) {
                list.firstUnreadOtdel = entry.otdel;
                list.firstUnreadReason = otdelFileStopReason(entry.path, failure, reason);
            }
        }
        if (fileRead)
            fileRead(entry.otdel);
    }
    return list;
}
