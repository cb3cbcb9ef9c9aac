#pragma once

namespace vz {

struct Program;

// Lays out the first page: text colours, title and help bars, window, percentage sign, key drain.
void prepare_first_page(Program& p);
// Draws window rows QWR1 to QWR2.
void draw_window_rows(Program& p);
// Rewrites the percentage number left of the "%" sign.
void refresh_percentage(Program& p);

}  // namespace vz
