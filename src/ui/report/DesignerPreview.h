#pragma once

#include "ReportData.h"
#include "ReportTemplate.h"

#include <QImage>

// The designer's preview: the first page of a template rendered by the report engine with the
// given data, as an image at screen resolution. A failure gives a null image and the reason.
QImage designer_preview_page(const report::Template &tpl, const report::Input &input,
                             QString *error);
