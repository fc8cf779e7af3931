#pragma once

namespace karve::search {

// How a search dialog opens: the plain pick list or with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

} // namespace karve::search
