/*
 * Decides whether the processor offers the instruction sets the program needs and, when not,
 * reports it on standard error and in a dialog.
 */
#include "ks/foundation/processor_check.h"

#include "ks/foundation/simd_availability.h"

#include <QApplication>
#include <QMessageBox>

#include <iostream>

namespace ks {

namespace {

const char* const missing_sse41 = QT_TRANSLATE_NOOP("QObject",
    "Halvaro needs a processor with the SSE4.1 instruction set (x86-64 processors made since "
    "about 2008 have it). This processor does not offer it, so Halvaro cannot run on this computer.");

} // namespace

std::string processor_support_problem(const simd_availability& simd)
{
    // Both flags are required; lacking either one gives the same SSE4.1 message.
    if (simd.sse2 && simd.sse4_1)
        return std::string();
    return missing_sse41;
}

bool check_processor_support()
{
    std::string problem = processor_support_problem(simd_availability::instance());
    if (problem.empty())
        return true;
    std::cerr << problem << std::endl;
    // The dialog needs widgets, so it appears only under a QApplication; the text was only marked
    // for translation and is translated here.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::critical(nullptr, QObject::tr("Unsupported processor"),
                              QCoreApplication::translate("QObject", problem.c_str()));
    return false;
}

} // namespace ks
