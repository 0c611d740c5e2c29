#pragma once
// The banded report engine: layouts, data sources, rendering into a page
// model, output to PDF, printers and the preview window, and the program-wide
// layout instances.
#include "platform/report/data.h"
#include "platform/report/layout.h"
#include "platform/report/output.h"
#include "platform/report/preview.h"
#include "platform/report/registry.h"
#include "platform/report/render.h"
